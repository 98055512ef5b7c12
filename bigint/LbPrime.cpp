// TLbBigInt: primality test, random primes and random fills.
//
// The prime search works on 64-bit limbs: the trial division takes word-sized
// remainders (and, in RandomPrime, sieves the run of candidates with them), and the
// Rabin-Miller rounds use the Montgomery context of LbMontgomery.h. Both give exactly
// the verdicts of the plain byte-wise trial division and square-and-multiply, so
// RandomPrime accepts the same prime for the same random draws.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "bigint/LbBigInt.h"
#include "bigint/LbMontgomery.h"
#include "platform/Exception.h"
#include "platform/Wipe.h"
#include "random/LbRandom.h"

namespace {

using bigint::dlimb;
using bigint::limb;
using bigint::TNat;
using platform::TWipedBuffer;

// Everything derived from a candidate is wiped when released, on every road out:
// its copies and limbs, the bases and powers of the rounds, and its residues (the
// residues modulo the odd primes up to 2003 alone give the candidate back).
template <class T>
using WipedArray = std::vector<T, platform::TWipeAllocator<T>>;

// ---- Small-prime table ------------------------------------------------------------

constexpr int kTablePrimes = 2064;  // 2, 3, 5, ..., 17989
constexpr int kTrialPrimes = 304;   // 2 .. 2003 serve the trial division
constexpr int kFirstSimple = 4;     // 11 .. 17989 serve RandomSimplePrime

constexpr uint32_t kLargestTablePrime = 17989;

// Sieve of Eratosthenes up to the largest table prime.
constexpr std::array<uint16_t, kTablePrimes> MakePrimeTable() {
  bool composite[kLargestTablePrime + 1] = {};
  std::array<uint16_t, kTablePrimes> table{};
  int count = 0;
  for (uint32_t v = 2; v <= kLargestTablePrime && count < kTablePrimes; ++v) {
    if (composite[v]) continue;
    table[count++] = static_cast<uint16_t>(v);
    for (uint32_t k = v * v; k <= kLargestTablePrime; k += v) composite[k] = true;
  }
  return table;
}

constexpr std::array<uint16_t, kTablePrimes> kPrimes = MakePrimeTable();
static_assert(kPrimes[0] == 2 && kPrimes[4] == 11 && kPrimes[303] == 2003 && kPrimes[304] == 2011 &&
              kPrimes[2063] == 17989);

// Largest value for which the trial division's quotient rule matters (n < 2p).
constexpr uint32_t kQuotientRuleLimit = 2u * 2003u;

// ---- Word-sized remainders ----------------------------------------------------------

// a mod D for 32-bit a by multiplication (M = floor((2^64 - 1) / D) + 1).
struct TFastDivisor {
  uint32_t D;
  uint64_t M;
};

constexpr std::array<TFastDivisor, kTrialPrimes> MakeDivisors() {
  std::array<TFastDivisor, kTrialPrimes> table{};
  for (int i = 0; i < kTrialPrimes; ++i) {
    table[i] = {kPrimes[i], UINT64_MAX / kPrimes[i] + 1};
  }
  return table;
}

constexpr std::array<TFastDivisor, kTrialPrimes> kDivisors = MakeDivisors();

inline uint32_t FastMod(uint32_t a, const TFastDivisor& f) {
  const uint64_t low = f.M * a;
  return static_cast<uint32_t>((static_cast<dlimb>(low) * f.D) >> 64);
}

// n mod p for a byte magnitude, 16 bits at a time from the top (remainders < 2^11).
uint32_t ByteMod(const uint8_t* n, size_t len, const TFastDivisor& f) {
  uint32_t r = 0;
  size_t i = len;
  if (i % 2 == 1) {
    r = FastMod(n[i - 1], f);
    --i;
  }
  for (; i > 0; i -= 2) r = FastMod(r << 16 | uint32_t(n[i - 1]) << 8 | n[i - 2], f);
  return r;
}

// Trimmed length of a byte magnitude (0 for zero).
size_t TrimmedLen(const uint8_t* n, size_t len) {
  while (len > 0 && n[len - 1] == 0) --len;
  return len;
}

// The value of a short magnitude (len <= 4).
uint32_t SmallValue(const uint8_t* n, size_t len) {
  uint32_t v = 0;
  for (size_t i = len; i > 0; --i) v = v << 8 | n[i - 1];
  return v;
}

// Trial division stage: true for "composite". For each table prime p up to 2003 in
// turn: n == p ends with "may be prime"; a quotient of 0 or 1 passes on to the next
// p; otherwise a zero remainder means composite.
bool TrialComposite(const uint8_t* n, size_t len) {
  len = TrimmedLen(n, len);
  if (len <= 2 && SmallValue(n, len) < kQuotientRuleLimit) {
    const uint32_t v = SmallValue(n, len);
    for (int i = 0; i < kTrialPrimes; ++i) {
      const uint32_t p = kPrimes[i];
      if (v == p) return false;
      if (v / p <= 1) continue;
      if (v % p == 0) return true;
    }
    return false;
  }
  // n >= 2 * 2003: every quotient is at least 2 and n is no table prime.
  if ((n[0] & 1) == 0) return true;
  for (int i = 1; i < kTrialPrimes; ++i) {
    if (ByteMod(n, len, kDivisors[i]) == 0) return true;
  }
  return false;
}

// Limbs of a byte magnitude, zero-padded to N limbs.
TNat ToLimbs(const uint8_t* bytes, size_t len, size_t N) {
  TNat out(N, 0);
  std::memcpy(out.data(), bytes, std::min(len, N * 8));
  return out;
}

// Rabin-Miller rounds on an odd n >= 3 of len bytes (trimmed); the rounds share one
// Montgomery context.
bool RabinMillerRounds(const uint8_t* n, size_t len, uint32_t iterations) {
  const size_t N = (len + 7) / 8;
  const size_t B = len / 2 + 1;  // byte length of the bases
  const TNat mod = ToLimbs(n, len, N);
  bigint::TMontContext mont(mod.data(), N);
  // -1 in Montgomery form: n - (R mod n), R mod n being non-zero as n is odd.
  TNat minusOne(N);
  {
    limb borrow = 0;
    for (size_t i = 0; i < N; ++i) {
      const dlimb d = static_cast<dlimb>(mod[i]) - mont.One()[i] - borrow;
      minusOne[i] = static_cast<limb>(d);
      borrow = static_cast<limb>(d >> 64) & 1;
    }
  }
  auto equal = [N](const limb* a, const limb* b) { return std::equal(a, a + N, b); };

  // n - 1 = m * 2^s with m odd.
  TNat m = mod;
  m[0] -= 1;  // n is odd: no borrow
  size_t s = 0;
  while (((m[s / 64] >> (s % 64)) & 1) == 0) ++s;
  {
    const size_t words = s / 64, bits = s % 64;
    for (size_t i = 0; i < N; ++i) {
      const limb lo = i + words < N ? m[i + words] : 0;
      const limb hi = i + words + 1 < N ? m[i + words + 1] : 0;
      m[i] = bits ? (lo >> bits | hi << (64 - bits)) : lo;
    }
  }
  size_t mbits = N * 64;
  while (mbits > 0 && ((m[(mbits - 1) / 64] >> ((mbits - 1) % 64)) & 1) == 0) --mbits;

  TLbRandomGenerator generator;
  TWipedBuffer draw(B);
  TNat a(2 * N), y(2 * N);  // two rounds' bases and powers
  // A base 1 < a < n from B random bytes, drawn again until it fits; then in
  // Montgomery form.
  auto drawBase = [&](limb* base) {
    for (;;) {
      generator.RandomBytes(draw.data(), static_cast<uint32_t>(B));
      std::fill(base, base + N, 0);
      std::memcpy(base, draw.data(), std::min(B, N * 8));
      bool fits = B <= N * 8 || TrimmedLen(draw.data() + N * 8, B - N * 8) == 0;
      if (fits) {
        // compare the base with n (both N limbs)
        int cmp = 0;
        for (size_t i = N; i > 0 && cmp == 0; --i)
          if (base[i - 1] != mod[i - 1]) cmp = base[i - 1] < mod[i - 1] ? -1 : 1;
        bool aboveOne = base[0] > 1;
        for (size_t i = 1; i < N && !aboveOne; ++i) aboveOne = base[i] != 0;
        if (cmp < 0 && aboveOne) break;
      }
    }
    mont.ToMont(base, base);
  };
  // The verdict of one round from y = a^m: true when it passes.
  auto passes = [&](limb* power) {
    for (size_t k = 0;;) {
      if (k == 0 && equal(power, mont.One())) return true;
      if (equal(power, minusOne.data())) return true;
      if (k > 0 && equal(power, mont.One())) return false;
      if (++k >= s) return false;
      mont.Sqr(power, power);
    }
  };
  // The first round alone: most candidates are composite and fail it. The later
  // rounds go two at a time, both bases drawn first; when the first of a pair fails,
  // the second base has been drawn for nothing, which changes no verdict.
  drawBase(a.data());
  mont.Pow(y.data(), a.data(), m.data(), mbits);
  bool composite = !passes(y.data());
  for (uint32_t round = 1; round < iterations && !composite; round += 2) {
    drawBase(a.data());
    if (round + 1 == iterations) {
      mont.Pow(y.data(), a.data(), m.data(), mbits);
      composite = !passes(y.data());
      break;
    }
    drawBase(a.data() + N);
    mont.Pow2(y.data(), a.data(), y.data() + N, a.data() + N, m.data(), mbits);
    composite = !passes(y.data()) || !passes(y.data() + N);
  }
  return composite;
}

// Rabin-Miller stage on n of len bytes (trimmed), at least one round. The Montgomery
// form needs an odd n >= 3; the other values never reach this stage.
bool RabinMillerComposite(const uint8_t* n, size_t len, uint32_t iterations) {
  if ((n[0] & 1) == 0 || (len == 1 && n[0] < 3)) return !(len == 1 && n[0] == 2);
  iterations = std::max<uint32_t>(iterations, 1);
  return RabinMillerRounds(n, len, iterations);
}

// The verdict of IsComposite on a trimmed magnitude.
bool CompositeVerdict(const uint8_t* n, size_t len, uint32_t iterations) {
  if (len == 0 || (len == 1 && n[0] == 0)) return true;  // 0
  if (len == 1 && n[0] == 1) return true;                // n - 1 is zero
  if (len == 1 && n[0] == 2) return false;               // no base 1 < a < 2 exists
  if (TrialComposite(n, len)) return true;
  return RabinMillerComposite(n, len, iterations);
}

// Adds 2k to a byte magnitude of len bytes (the sum fits).
void AddSmall(uint8_t* n, size_t len, uint64_t add) {
  dlimb carry = add;
  for (size_t i = 0; i < len && carry != 0; ++i) {
    carry += n[i];
    n[i] = static_cast<uint8_t>(carry);
    carry >>= 8;
  }
}

// The search upward from the odd candidate n0 (len bytes, top bit set): the offset
// k of the first n0 + 2k that passes both stages, or false when the run reaches the
// end of len bytes first.
bool SearchRun(const uint8_t* n0, size_t len, uint32_t iterations, uint64_t& found) {
  // Steps of 2 that still fit: (2^(8 len) - 1 - n0) div 2, the complement of n0 halved.
  uint64_t kmax = UINT64_MAX;
  {
    bool small = true;
    for (size_t i = 8; i < len && small; ++i) small = n0[i] == 0xFF;
    if (small) {
      uint64_t d = 0;
      for (size_t i = std::min<size_t>(len, 8); i > 0; --i) d = d << 8 | uint8_t(~n0[i - 1]);
      kmax = d / 2;
    }
  }
  TWipedBuffer cand(n0, len);
  auto test = [&](uint64_t k) {
    std::copy(n0, n0 + len, cand.begin());
    AddSmall(cand.data(), len, 2 * k);
    return !RabinMillerComposite(cand.data(), len, iterations);
  };

  bool accepted = false;
  if (len == 1) {
    // Values below 256: the plain stages one candidate after the other (quotient rule).
    for (uint64_t k = 0; k <= kmax && !accepted; ++k) {
      std::copy(n0, n0 + len, cand.begin());
      AddSmall(cand.data(), len, 2 * k);
      if (!TrialComposite(cand.data(), len) &&
          !RabinMillerComposite(cand.data(), len, iterations)) {
        found = k;
        accepted = true;
      }
    }
  } else {
    // n0 > 2^15 > 2 * 2003: the trial stage says composite exactly when an odd table
    // prime up to 2003 divides. Sieve windows of offsets with the residues of n0.
    constexpr uint64_t kWindow = 1024;
    WipedArray<uint32_t> residue(kTrialPrimes);
    for (int i = 1; i < kTrialPrimes; ++i) residue[i] = ByteMod(n0, len, kDivisors[i]);
    TWipedBuffer composite(kWindow);
    for (uint64_t base = 0; base <= kmax && !accepted; base += kWindow) {
      std::fill(composite.begin(), composite.end(), 0);
      for (int i = 1; i < kTrialPrimes; ++i) {
        const uint32_t p = kPrimes[i];
        // r = (n0 + 2 base) mod p; the first offset j with p | n0 + 2(base + j)
        // solves r + 2j = 0 mod p: j = (p - r) * (p + 1) / 2 mod p.
        const uint32_t r = static_cast<uint32_t>((residue[i] + (2 * base) % p) % p);
        const uint32_t first = static_cast<uint32_t>((uint64_t(p - r) % p) * ((p + 1) / 2) % p);
        for (uint64_t j = first; j < kWindow; j += p) composite[j] = 1;
      }
      const uint64_t last = std::min<uint64_t>(kWindow - 1, kmax - base);
      for (uint64_t j = 0; j <= last; ++j) {
        if (composite[j]) continue;
        if (test(base + j)) {
          found = base + j;
          accepted = true;
          break;
        }
      }
      if (base > UINT64_MAX - kWindow) break;
    }
  }
  return accepted;
}

}  // namespace

bool TLbBigInt::IsComposite(uint32_t Iterations) {
  Trim();  // "Buffer not assigned" / "No Number", then trimmed
  // The magnitude is tested; the sign plays no part.
  return CompositeVerdict(IntBuf(), static_cast<size_t>(Size()), Iterations);
}

void TLbBigInt::RandomPrime(uint8_t Iterations) {
  if (IntBuf() == nullptr) throw Exception(TErrorKind::Argument, "Buffer not assigned");
  const size_t L = static_cast<size_t>(Int().IntBuf.dwLen);
  TWipedBuffer buffer(L);
  TLbRandomGenerator generator;
  for (;;) {
    std::fill(buffer.begin(), buffer.end(), 0);
    generator.RandomBytes(buffer.data(), static_cast<uint32_t>(L));
    buffer[0] |= 0x01;      // odd
    buffer[L - 1] |= 0x80;  // exactly 8L bits
    uint64_t k = 0;
    if (SearchRun(buffer.data(), L, Iterations, k)) {
      AddSmall(buffer.data(), L, 2 * k);
      CopyBuffer(buffer.data(), static_cast<int32_t>(L));
      break;
    }
  }
}

void TLbBigInt::RandomSimplePrime() {
  TLbRandomGenerator generator;
  uint32_t w;
  do {
    uint8_t bytes[2];
    generator.RandomBytes(bytes, 2);
    w = (uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8) & 4095;
  } while (w < uint32_t(kFirstSimple) || w > uint32_t(kTablePrimes - 1));
  PrependWord(kPrimes[w]);
}

void TLbBigInt::RandomBytes(uint32_t Count) {
  if (Count > uint32_t(INT32_MAX)) throw std::bad_alloc();
  ResetBuffer(static_cast<int32_t>(Count));
  TLbRandomGenerator generator;
  if (Count > 0) {
    generator.RandomBytes(FI.IntBuf.pBuf, Count);
    FI.dwUsed = static_cast<int32_t>(Count);
  }
}
