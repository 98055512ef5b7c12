// IsComposite, RandomPrime, RandomSimplePrime and RandomBytes, against GMP and
// against a plain implementation of the two stages (byte-wise trial division
// with the quotient rule, Rabin-Miller with bases drawn from a fresh generator).
#include <gmp.h>
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bigint/LbBigInt.h"
#include "bigint/LbMontgomery.h"
#include "platform/Clock.h"
#include "random/LbRandom.h"
#include "support/HeapWatch.h"
#include "support/TestSeams.h"

namespace {

using Bytes = std::vector<uint8_t>;

// ---- GMP helpers ---------------------------------------------------------------------

struct Z {
  mpz_t v;
  Z() { mpz_init(v); }
  explicit Z(unsigned long x) { mpz_init_set_ui(v, x); }
  ~Z() { mpz_clear(v); }
  Z(const Z&) = delete;
  Z& operator=(const Z&) = delete;
};

void FromBytes(Z& z, const uint8_t* p, size_t n) {
  mpz_import(z.v, n, -1, 1, 0, 0, p);
}

Bytes ToBytes(const Z& z) {
  Bytes out((mpz_sizeinbase(z.v, 2) + 7) / 8);
  size_t count = 0;
  mpz_export(out.data(), &count, -1, 1, 0, 0, z.v);
  out.resize(count);
  if (out.empty()) out.push_back(0);
  return out;
}

void FromBig(Z& z, const TLbBigInt& x) {
  FromBytes(z, x.IntBuf(), static_cast<size_t>(x.Size()));
}

void SetBig(TLbBigInt& x, const Z& z) {
  const Bytes b = ToBytes(z);
  x.CopyBuffer(b.data(), static_cast<int32_t>(b.size()));
}

bool GmpPrime(const Z& z) {
  return mpz_probab_prime_p(z.v, 10) != 0;
}

std::string Dec(const Z& z) {
  char* s = mpz_get_str(nullptr, 10, z.v);
  std::string out = s;
  void (*freefunc)(void*, size_t);
  mp_get_memory_functions(nullptr, nullptr, &freefunc);
  freefunc(s, out.size() + 1);
  return out;
}

std::vector<unsigned long> TablePrimes(size_t count) {
  std::vector<unsigned long> primes;
  for (unsigned long v = 2; primes.size() < count; ++v) {
    bool prime = true;
    for (unsigned long p : primes) {
      if (p * p > v) break;
      if (v % p == 0) prime = false;
      if (!prime) break;
    }
    if (prime) primes.push_back(v);
  }
  return primes;
}

const std::vector<unsigned long>& Table() {
  static const std::vector<unsigned long> table = TablePrimes(2064);
  return table;
}

// ---- The search, written plainly (reference) -----------------------------------------

// Trial division stage: true for "composite".
bool RefTrialComposite(const Z& n) {
  Z q, r;
  for (size_t i = 0; i < 304; ++i) {
    const unsigned long p = Table()[i];
    if (mpz_cmp_ui(n.v, p) == 0) return false;
    mpz_tdiv_qr_ui(q.v, r.v, n.v, p);
    if (mpz_cmp_ui(q.v, 1) <= 0) continue;
    if (mpz_sgn(r.v) == 0) return true;
  }
  return false;
}

// Rabin-Miller stage with a generator of its own.
bool RefRabinMillerComposite(const Z& n, uint32_t iterations) {
  const size_t L = ToBytes(n).size();
  const size_t B = L / 2 + 1;
  Z n1, m, a, y;
  mpz_sub_ui(n1.v, n.v, 1);
  if (mpz_sgn(n1.v) == 0) return true;
  const size_t s = mpz_scan1(n1.v, 0);
  mpz_tdiv_q_2exp(m.v, n1.v, s);
  TLbRandomGenerator generator;
  Bytes draw(B);
  for (uint32_t i = 0; i < std::max<uint32_t>(iterations, 1); ++i) {
    do {
      generator.RandomBytes(draw.data(), static_cast<uint32_t>(B));
      FromBytes(a, draw.data(), B);
    } while (!(mpz_cmp_ui(a.v, 1) > 0 && mpz_cmp(a.v, n.v) < 0));
    mpz_powm(y.v, a.v, m.v, n.v);
    for (size_t k = 0;;) {
      if (k == 0 && mpz_cmp_ui(y.v, 1) == 0) break;
      if (mpz_cmp(y.v, n1.v) == 0) break;
      if (k > 0 && mpz_cmp_ui(y.v, 1) == 0) return true;
      if (++k >= s) return true;
      mpz_mul(y.v, y.v, y.v);
      mpz_mod(y.v, y.v, n.v);
    }
  }
  return false;
}

bool RefIsComposite(const Z& n, uint32_t iterations) {
  return RefTrialComposite(n) || RefRabinMillerComposite(n, iterations);
}

// RandomPrime for capacity L, candidate by candidate.
void RefRandomPrime(Z& result, size_t L, uint32_t iterations) {
  TLbRandomGenerator generator;
  Bytes buffer(L);
  Z limit;  // 2^(8L)
  mpz_setbit(limit.v, 8 * L);
  for (;;) {
    generator.RandomBytes(buffer.data(), static_cast<uint32_t>(L));
    buffer[0] |= 1;
    buffer[L - 1] |= 0x80;
    FromBytes(result, buffer.data(), L);
    for (;;) {
      if (!RefTrialComposite(result) && !RefRabinMillerComposite(result, iterations)) return;
      mpz_add_ui(result.v, result.v, 2);
      if (mpz_cmp(result.v, limit.v) >= 0) break;  // would carry beyond L bytes: new draw
    }
  }
}

// ---- Fixture: fixed clock and no OS entropy, so every generator gives one stream ------

class FixedDraws : public ::testing::Test {
 protected:
  void SetTime(int n) {
    const platform::TTimeOfDay t{n % 24, (n * 7) % 60, (n * 13) % 60, (n * 37) % 1000};
    clock_.emplace([t] { return t; });
  }

 private:
  TScopedOsEntropy entropy_{false};
  std::optional<platform::TScopedClock> clock_;
};

std::string Message(const std::exception& e) {
  return e.what();
}

template <class F>
std::string ErrorOf(F f) {
  try {
    f();
  } catch (const std::exception& e) {
    return Message(e);
  }
  return "";
}

// ---- IsComposite ------------------------------------------------------------------------

TEST(IsComposite, KnownCases) {
  const struct {
    unsigned long long n;
    bool composite;
  } cases[] = {
      {0, true},
      {1, true},
      {2, false},
      {3, false},
      {4, true},
      {5, false},
      {9, true},
      {4006, true},
      {4009, true},
      {2003, false},
      {2011, false},
      {561, true},
      {41041, true},
      {2047, true},
      {3215031751ULL, true},
      {17989, false},
      {65537, false},
      {4294967291ULL, false},
      {4294967297ULL, true},
  };
  for (const auto& c : cases) {
    for (uint32_t iterations : {0u, 1u, 20u}) {
      TLbBigInt x(0);
      Z z;
      mpz_set_ui(z.v, static_cast<unsigned long>(c.n));
      SetBig(x, z);
      EXPECT_EQ(x.IsComposite(iterations), c.composite) << c.n << " iterations " << iterations;
    }
  }
}

TEST(IsComposite, UntrimmedAndNegativeNumbersByMagnitude) {
  TLbBigInt x(8);
  const uint8_t bytes[] = {0xD3, 0x07, 0, 0};  // 2003 with two leading zero bytes
  x.CopyBuffer(bytes, 4);
  EXPECT_FALSE(x.IsComposite(5));
  EXPECT_EQ(x.Size(), 2);  // checked, so trimmed
  x.SetSign(false);
  EXPECT_FALSE(x.IsComposite(5));
}

TEST(IsComposite, Errors) {
  TLbBigInt fresh(8);
  EXPECT_EQ(ErrorOf([&] { fresh.IsComposite(1); }), "No Number");
  TLbBigInt none(8);
  none.RandomBytes(0);
  EXPECT_EQ(ErrorOf([&] { none.IsComposite(1); }), "Buffer not assigned");
}

// Composites that pass the trial division reach Rabin-Miller: Carmichael numbers
// (6k+1)(12k+1)(18k+1) with all factors above 2003 fool a Fermat test for every base
// coprime to them, and products of two large primes; one round is enough for them.
TEST(IsComposite, RabinMillerCatchesCompositesBeyondTrialDivision) {
  int carmichael = 0;
  Z a, b, c, n;
  for (unsigned long k = 334; carmichael < 8; ++k) {
    mpz_set_ui(a.v, 6 * k + 1);
    mpz_set_ui(b.v, 12 * k + 1);
    mpz_set_ui(c.v, 18 * k + 1);
    if (!GmpPrime(a) || !GmpPrime(b) || !GmpPrime(c)) continue;
    mpz_mul(n.v, a.v, b.v);
    mpz_mul(n.v, n.v, c.v);
    TLbBigInt x(0);
    SetBig(x, n);
    EXPECT_TRUE(x.IsComposite(20)) << Dec(n);
    ++carmichael;
  }
  gmp_randstate_t state;
  gmp_randinit_default(state);
  gmp_randseed_ui(state, 7);
  for (int i = 0; i < 50; ++i) {
    mpz_urandomb(a.v, state, 12 + i * 4);
    mpz_setbit(a.v, 11);
    mpz_nextprime(a.v, a.v);
    mpz_urandomb(b.v, state, 12 + i * 5);
    mpz_setbit(b.v, 11);
    mpz_nextprime(b.v, b.v);
    mpz_mul(n.v, a.v, b.v);
    TLbBigInt x(0);
    SetBig(x, n);
    EXPECT_TRUE(x.IsComposite(0)) << Dec(n);  // 0 still runs one round
  }
  gmp_randclear(state);
}

TEST(IsComposite, AgreesWithGmpOnRandomNumbers) {
  gmp_randstate_t state;
  gmp_randinit_default(state);
  gmp_randseed_ui(state, 11);
  std::mt19937 rng(5);
  Z n;
  for (int i = 0; i < 3000; ++i) {
    const size_t bytes = 1 + rng() % 64;
    mpz_urandomb(n.v, state, 8 * bytes);
    // One number in six is moved to the next prime and two in six are made odd, so
    // that both stages are exercised; the rest stay as drawn.
    if (i % 6 == 0) mpz_nextprime(n.v, n.v);
    if (i % 6 == 1 || i % 6 == 2) mpz_setbit(n.v, 0);
    TLbBigInt x(0);
    SetBig(x, n);
    const bool prime = GmpPrime(n);
    EXPECT_EQ(x.IsComposite(2), !prime) << Dec(n);
  }
  gmp_randclear(state);
}

// The Rabin-Miller rounds on the MULX/ADX kernels (where the processor has them) and on
// the portable ones, for every limb count up to 17: primes, and products of two primes
// that only Rabin-Miller rejects.
TEST(IsComposite, EveryLimbCountOnBothKernelSets) {
  gmp_randstate_t state;
  gmp_randinit_default(state);
  gmp_randseed_ui(state, 17);
  Z n, p, q;
  for (bool adx : {true, false}) {
    const bigint::TScopedAdxKernels kernels(adx);
    for (unsigned long limbs = 1; limbs <= 17; ++limbs) {
      mpz_urandomb(n.v, state, 64 * limbs - 1);
      mpz_nextprime(n.v, n.v);
      mpz_urandomb(p.v, state, 32 * limbs);
      mpz_nextprime(p.v, p.v);
      mpz_urandomb(q.v, state, 32 * limbs);
      mpz_nextprime(q.v, q.v);
      mpz_mul(q.v, p.v, q.v);
      for (const Z* z : {&n, &q}) {
        TLbBigInt x(0);
        SetBig(x, *z);
        EXPECT_EQ(x.IsComposite(3), z == &q) << "adx " << adx << " " << Dec(*z);
      }
    }
  }
  gmp_randclear(state);
}

// For fixed draws the verdict equals the plain stages exactly, including the
// quotient rule of the small values and numbers that only Rabin-Miller rejects.
TEST_F(FixedDraws, IsCompositeEqualsPlainStages) {
  std::mt19937 rng(3);
  Z n;
  for (int i = 0; i < 600; ++i) {
    SetTime(i);
    const size_t bytes = i < 300 ? 1 + rng() % 3 : 3 + rng() % 30;
    Bytes b(bytes);
    for (auto& v : b) v = static_cast<uint8_t>(rng());
    b[0] |= i % 2;
    FromBytes(n, b.data(), b.size());
    if (mpz_cmp_ui(n.v, 2) <= 0) continue;  // 0, 1, 2: answered without drawing
    const uint32_t iterations = rng() % 4;
    TLbBigInt x(0);
    SetBig(x, n);
    EXPECT_EQ(x.IsComposite(iterations), RefIsComposite(n, iterations)) << Dec(n);
  }
  // n = p(2p - 1) with p = 3 mod 4: about a quarter of all bases are strong liars, so
  // the verdict of a round depends on the base drawn (its length and byte order).
  gmp_randstate_t state;
  gmp_randinit_default(state);
  gmp_randseed_ui(state, 13);
  Z p, q;
  for (int i = 0; i < 40; ++i) {
    do {
      mpz_urandomb(p.v, state, 12 + i * 3);
      mpz_setbit(p.v, 11 + i * 3);
      mpz_nextprime(p.v, p.v);
      mpz_mul_2exp(q.v, p.v, 1);
      mpz_sub_ui(q.v, q.v, 1);
    } while (mpz_fdiv_ui(p.v, 4) != 3 || !GmpPrime(q));
    mpz_mul(n.v, p.v, q.v);
    for (int t = 0; t < 6; ++t) {
      SetTime(1000 + 6 * i + t);
      const uint32_t iterations = t % 3;
      TLbBigInt x(0);
      SetBig(x, n);
      EXPECT_EQ(x.IsComposite(iterations), RefIsComposite(n, iterations)) << Dec(n);
    }
  }
  gmp_randclear(state);
}

// ---- RandomPrime ------------------------------------------------------------------------

TEST_F(FixedDraws, RandomPrimeAcceptsThePlainSearchCandidate) {
  int draw = 0;
  for (size_t L : {1, 2, 3, 4, 7, 8, 9, 16, 32}) {
    for (int i = 0; i < 12; ++i, ++draw) {
      SetTime(draw);
      const uint32_t iterations = static_cast<uint32_t>(i % 3);
      Z expected, got;
      RefRandomPrime(expected, L, iterations);
      TLbBigInt x(static_cast<int32_t>(L));
      x.RandomPrime(static_cast<uint8_t>(iterations));
      FromBig(got, x);
      EXPECT_EQ(Dec(got), Dec(expected)) << "L " << L << " draw " << draw;
    }
  }
}

// A run that reaches the end of L bytes without a prime is dropped for a new draw.
// Clock times are chosen whose first candidate lies in such a run (above 251 for one
// byte, above 65521 for two).
TEST_F(FixedDraws, RandomPrimeDrawsAgainAtTheEndOfTheRun) {
  const struct {
    size_t L;
    unsigned threshold;
  } cases[] = {{1, 252}, {2, 65522}};
  for (const auto& c : cases) {
    int found = 0;
    for (int t = 0; t < 200000 && found < 3; ++t) {
      SetTime(t);
      uint8_t b[2] = {0, 0};
      TLbRandomGenerator g;
      g.RandomBytes(b, static_cast<uint32_t>(c.L));
      const unsigned first = (b[0] | 1u) | (c.L == 1 ? 0x80u : (b[1] | 0x80u) << 8);
      if (first < c.threshold) continue;
      ++found;
      Z expected, got;
      RefRandomPrime(expected, c.L, 1);
      TLbBigInt x(static_cast<int32_t>(c.L));
      x.RandomPrime(1);
      FromBig(got, x);
      EXPECT_EQ(Dec(got), Dec(expected)) << "L " << c.L << " first candidate " << first;
      EXPECT_EQ(x.Size(), static_cast<int32_t>(c.L));
    }
    EXPECT_EQ(found, 3) << "L " << c.L;
  }
}

TEST(RandomPrime, ExactLengthTopBitAndPrime) {
  for (int32_t L : {1, 2, 5, 8, 13, 24, 32, 33, 64, 65}) {
    TLbBigInt x(L);
    x.RandomPrime(L > 40 ? 2 : 10);
    ASSERT_EQ(x.Size(), L);
    EXPECT_EQ(x.Int().IntBuf.dwLen, L);
    EXPECT_TRUE(x.Sign());
    EXPECT_GE(x.IntBuf()[L - 1], 0x80) << L;
    Z z;
    FromBig(z, x);
    EXPECT_TRUE(GmpPrime(z)) << Dec(z);
    EXPECT_FALSE(x.IsComposite(5));
  }
}

TEST(RandomPrime, CapacityIsKeptForTheNextCall) {
  TLbBigInt x(32);
  x.RandomPrime(20);
  ASSERT_EQ(x.Size(), 32);
  x.SubtractByte(1);
  x.RandomPrime(20);
  EXPECT_EQ(x.Size(), 32);
  EXPECT_EQ(x.Int().IntBuf.dwLen, 32);
  EXPECT_GE(x.IntBuf()[31], 0x80);

  TLbBigInt d(0);  // Create(0): 64 bytes
  d.RandomPrime(1);
  EXPECT_EQ(d.Size(), 64);
  Z z;
  FromBig(z, d);
  EXPECT_TRUE(GmpPrime(z));
}

TEST(RandomPrime, WithoutBufferFails) {
  TLbBigInt x(8);
  x.RandomBytes(0);
  EXPECT_EQ(ErrorOf([&] { x.RandomPrime(1); }), "Buffer not assigned");
}

// ---- RandomSimplePrime and RandomBytes ------------------------------------------------

TEST_F(FixedDraws, RandomSimplePrimeTakesTheDrawnIndex) {
  for (int i = 0; i < 40; ++i) {
    SetTime(i);
    // The first 2-byte draw of the stream (low 12 bits) that lies in 4 .. 2063.
    TLbRandomGenerator g;
    uint32_t w;
    do {
      uint8_t b[2];
      g.RandomBytes(b, 2);
      w = (b[0] | b[1] << 8) & 4095;
    } while (w < 4 || w > 2063);
    TLbBigInt x(16);
    x.RandomSimplePrime();
    ASSERT_EQ(x.Size(), 2);
    EXPECT_EQ(x.IntBuf()[0] | x.IntBuf()[1] << 8, Table()[w]);
  }
}

TEST(RandomSimplePrime, TablePrimeInPlacesOneAndTwo) {
  for (int i = 0; i < 300; ++i) {
    TLbBigInt x(0);
    x.RandomSimplePrime();
    ASSERT_EQ(x.Size(), 2);
    const unsigned v = x.IntBuf()[0] | x.IntBuf()[1] << 8;
    EXPECT_GE(v, 11u);
    EXPECT_LE(v, 17989u);
    Z z(v);
    EXPECT_TRUE(GmpPrime(z)) << v;
  }
  // Like PrependWord: the two lowest bytes are replaced, higher bytes stay.
  TLbBigInt y(8);
  const uint8_t bytes[] = {0xFF, 0xFF, 0xFF, 0x00};
  y.CopyBuffer(bytes, 4);
  y.RandomSimplePrime();
  EXPECT_EQ(y.Size(), 4);
  EXPECT_EQ(y.IntBuf()[2], 0xFF);
  EXPECT_EQ(y.IntBuf()[3], 0x00);
}

TEST_F(FixedDraws, RandomBytesSetsCapacityAndSize) {
  SetTime(5);
  TLbRandomGenerator g;
  Bytes expected(5);
  g.RandomBytes(expected.data(), 5);
  for (int32_t capacity : {0, 2, 5, 64}) {
    TLbBigInt x(capacity);
    const uint8_t one = 1;
    x.CopyBuffer(&one, 1);
    x.SetSign(false);
    x.RandomBytes(5);
    EXPECT_EQ(x.Size(), 5);
    EXPECT_EQ(x.Int().IntBuf.dwLen, 5);
    EXPECT_TRUE(x.Int().bSign);
    EXPECT_EQ(Bytes(x.IntBuf(), x.IntBuf() + 5), expected);
  }
  TLbBigInt none(8);
  none.RandomBytes(0);
  EXPECT_EQ(none.IntBuf(), nullptr);
  EXPECT_EQ(none.Size(), 0);
  EXPECT_EQ(ErrorOf([&] { none.IsZero(); }), "Buffer not assigned");
  none.RandomBytes(3);  // a buffer again
  EXPECT_EQ(none.Size(), 3);
  EXPECT_EQ(none.Int().IntBuf.dwLen, 3);
}

}  // namespace

// Everything derived from a candidate (its copies and limbs, the bases and powers of
// the rounds, its residues) is wiped when released: no heap block given back while
// the same prime is found again holds its bytes.
TEST_F(FixedDraws, PrimeSearchLeavesNoReleasedCopyOfThePrime) {
  SetTime(7);
  TLbBigInt first(32);
  first.RandomPrime(5);
  const std::vector<uint8_t> low(first.IntBuf(), first.IntBuf() + 16);
  SetTime(7);
  std::optional<TLbBigInt> again(std::in_place, 32);
  heapwatch::TReleaseScan scan(low);
  again->RandomPrime(5);
  EXPECT_TRUE(std::equal(low.begin(), low.end(), again->IntBuf()));
  EXPECT_FALSE(again->IsComposite(5));
  again.reset();
  EXPECT_GT(scan.Released(), 0);
  EXPECT_EQ(scan.Hits(), 0);
}
