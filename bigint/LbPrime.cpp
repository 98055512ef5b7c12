// TLbBigInt: primality test, random primes and random fills.
//
// The prime search works on 64-bit limbs: the trial division takes word-sized
// remainders (and, in RandomPrime, sieves the run of candidates with them), and the
// Rabin-Miller rounds use Montgomery arithmetic. Both give exactly the verdicts of
// the plain byte-wise trial division and square-and-multiply, so RandomPrime accepts
// the same prime for the same random draws.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include "bigint/LbBigInt.h"
#include "platform/Exception.h"
#include "random/LbRandom.h"

namespace {

using limb = uint64_t;
__extension__ typedef unsigned __int128 dlimb;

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

// a mod d for 32-bit a by multiplication (M = floor((2^64 - 1) / d) + 1).
struct FastDivisor {
  uint32_t d;
  uint64_t M;
};

constexpr std::array<FastDivisor, kTrialPrimes> MakeDivisors() {
  std::array<FastDivisor, kTrialPrimes> table{};
  for (int i = 0; i < kTrialPrimes; ++i) {
    table[i] = {kPrimes[i], UINT64_MAX / kPrimes[i] + 1};
  }
  return table;
}

constexpr std::array<FastDivisor, kTrialPrimes> kDivisors = MakeDivisors();

inline uint32_t FastMod(uint32_t a, const FastDivisor& f) {
  const uint64_t low = f.M * a;
  return static_cast<uint32_t>((static_cast<dlimb>(low) * f.d) >> 64);
}

// n mod p for a byte magnitude, 16 bits at a time from the top (remainders < 2^11).
uint32_t ByteMod(const uint8_t* n, size_t len, const FastDivisor& f) {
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

// ---- Montgomery arithmetic modulo an odd n of N limbs --------------------------------

// r = a * b / 2^(64N) mod n for a, b < n (CIOS: one row of the product, then one
// reduction step, per limb of b); t holds N + 2 limbs. r may be a or b.
inline void MontRow(limb* t, const limb* a, limb bi, const limb* n, limb ninv, size_t N) {
  limb c = 0;
#pragma GCC unroll 8
  for (size_t j = 0; j < N; ++j) {
    const dlimb s = static_cast<dlimb>(a[j]) * bi + t[j] + c;
    t[j] = static_cast<limb>(s);
    c = static_cast<limb>(s >> 64);
  }
  dlimb s = static_cast<dlimb>(t[N]) + c;
  t[N] = static_cast<limb>(s);
  t[N + 1] = static_cast<limb>(s >> 64);
  const limb m = t[0] * ninv;
  s = static_cast<dlimb>(m) * n[0] + t[0];
  c = static_cast<limb>(s >> 64);
#pragma GCC unroll 8
  for (size_t j = 1; j < N; ++j) {
    s = static_cast<dlimb>(m) * n[j] + t[j] + c;
    t[j - 1] = static_cast<limb>(s);
    c = static_cast<limb>(s >> 64);
  }
  s = static_cast<dlimb>(t[N]) + c;
  t[N - 1] = static_cast<limb>(s);
  t[N] = t[N + 1] + static_cast<limb>(s >> 64);
}

// r = t - n when t (N + 1 limbs, below 2n) is at least n, else t; without branches,
// as the choice is unpredictable.
inline void MontFinal(limb* r, const limb* t, const limb* n, size_t N) {
  limb d[16 + 1];
  limb* diff = N <= 16 ? d : r;  // large N: r itself (t is separate scratch then)
  limb borrow = 0;
  for (size_t i = 0; i < N; ++i) {
    const dlimb x = static_cast<dlimb>(t[i]) - n[i] - borrow;
    diff[i] = static_cast<limb>(x);
    borrow = static_cast<limb>(x >> 64) & 1;
  }
  // Keep t when the subtraction borrowed beyond the top limb t[N].
  const limb keep = 0 - static_cast<limb>(borrow > t[N]);
  for (size_t i = 0; i < N; ++i) r[i] = (t[i] & keep) | (diff[i] & ~keep);
}

#if defined(__x86_64__)
// Four-limb Montgomery multiplication with MULX and the two carry chains of ADCX and
// ADOX (BMI2 and ADX), for the numbers of 25 to 32 bytes that RSA keys of 512 bits use.
const bool kHaveAdx = [] {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  return ((ebx >> 8) & 1) != 0 && ((ebx >> 19) & 1) != 0;  // BMI2 and ADX
}();

// (t5:t4:t3:t2:t1:t0) += x[0..3] * y.
inline void AddMul4(limb& t0, limb& t1, limb& t2, limb& t3, limb& t4, limb& t5, const limb* x,
                    limb y) {
  limb lo, hi, zero;
  asm("xorl %k[z], %k[z]\n\t"
      "mulx 0(%[x]), %[lo], %[hi]\n\t"
      "adcx %[lo], %[t0]\n\t"
      "adox %[hi], %[t1]\n\t"
      "mulx 8(%[x]), %[lo], %[hi]\n\t"
      "adcx %[lo], %[t1]\n\t"
      "adox %[hi], %[t2]\n\t"
      "mulx 16(%[x]), %[lo], %[hi]\n\t"
      "adcx %[lo], %[t2]\n\t"
      "adox %[hi], %[t3]\n\t"
      "mulx 24(%[x]), %[lo], %[hi]\n\t"
      "adcx %[lo], %[t3]\n\t"
      "adox %[hi], %[t4]\n\t"
      "adcx %[z], %[t4]\n\t"
      "adcx %[z], %[t5]\n\t"
      "adox %[z], %[t5]"
      : [t0] "+r"(t0), [t1] "+r"(t1), [t2] "+r"(t2), [t3] "+r"(t3), [t4] "+r"(t4), [t5] "+r"(t5),
        [lo] "=&r"(lo), [hi] "=&r"(hi), [z] "=&r"(zero)
      : [x] "r"(x), "d"(y), "m"(*reinterpret_cast<const limb(*)[4]>(x))
      : "cc");
}

inline void MulAdx4(limb* r, const limb* a, const limb* b, const limb* n, limb ninv) {
  limb t0 = 0, t1 = 0, t2 = 0, t3 = 0, t4 = 0, t5 = 0;
  for (size_t i = 0; i < 4; ++i) {
    AddMul4(t0, t1, t2, t3, t4, t5, a, b[i]);
    AddMul4(t0, t1, t2, t3, t4, t5, n, t0 * ninv);  // t0 becomes 0
    t0 = t1;
    t1 = t2;
    t2 = t3;
    t3 = t4;
    t4 = t5;
    t5 = 0;
  }
  const limb t[5] = {t0, t1, t2, t3, t4};
  MontFinal(r, t, n, 4);
}
#endif

template <size_t N>
inline void MulFixed(limb* r, const limb* a, const limb* b, const limb* n, limb ninv) {
#if defined(__x86_64__)
  if (N == 4 && kHaveAdx) return MulAdx4(r, a, b, n, ninv);
#endif
  limb t[N + 2] = {};
#pragma GCC unroll 8
  for (size_t i = 0; i < N; ++i) MontRow(t, a, b[i], n, ninv, N);
  MontFinal(r, t, n, N);
}

// r = a * a / 2^(64N) mod n: the square with each cross product taken once and
// doubled, then N reduction steps.
template <size_t N>
inline void SqrFixed(limb* r, const limb* a, const limb* n, limb ninv) {
#if defined(__x86_64__)
  if (N == 4 && kHaveAdx) return MulAdx4(r, a, a, n, ninv);
#endif
  limb t[2 * N + 1] = {};
#pragma GCC unroll 8
  for (size_t i = 0; i + 1 < N; ++i) {
    limb c = 0;
#pragma GCC unroll 8
    for (size_t j = i + 1; j < N; ++j) {
      const dlimb s = static_cast<dlimb>(a[i]) * a[j] + t[i + j] + c;
      t[i + j] = static_cast<limb>(s);
      c = static_cast<limb>(s >> 64);
    }
    t[i + N] = c;
  }
  t[2 * N - 1] = t[2 * N - 2] >> 63;
#pragma GCC unroll 16
  for (size_t k = 2 * N - 2; k > 0; --k) t[k] = t[k] << 1 | t[k - 1] >> 63;
  limb c = 0;
#pragma GCC unroll 8
  for (size_t i = 0; i < N; ++i) {
    const dlimb sq = static_cast<dlimb>(a[i]) * a[i];
    dlimb s = static_cast<dlimb>(t[2 * i]) + static_cast<limb>(sq) + c;
    t[2 * i] = static_cast<limb>(s);
    s = static_cast<dlimb>(t[2 * i + 1]) + static_cast<limb>(sq >> 64) + static_cast<limb>(s >> 64);
    t[2 * i + 1] = static_cast<limb>(s);
    c = static_cast<limb>(s >> 64);
  }
  // Reduction: clear one low limb per step; the carries out of the top collect in t[2N].
  limb top = 0;
#pragma GCC unroll 8
  for (size_t i = 0; i < N; ++i) {
    const limb m = t[i] * ninv;
    limb carry = 0;
#pragma GCC unroll 8
    for (size_t j = 0; j < N; ++j) {
      const dlimb s = static_cast<dlimb>(m) * n[j] + t[i + j] + carry;
      t[i + j] = static_cast<limb>(s);
      carry = static_cast<limb>(s >> 64);
    }
    const dlimb s = static_cast<dlimb>(t[i + N]) + carry + top;
    t[i + N] = static_cast<limb>(s);
    top = static_cast<limb>(s >> 64);
  }
  t[2 * N] = top;
  MontFinal(r, t + N, n, N);
}

inline void MulAny(limb* r, const limb* a, const limb* b, const limb* n, limb ninv, size_t N,
                   limb* t) {
  std::fill(t, t + N + 2, 0);
  for (size_t i = 0; i < N; ++i) MontRow(t, a, b[i], n, ninv, N);
  MontFinal(r, t, n, N);
}

// NC > 0 fixes the limb count at compile time (so loops unroll); NC == 0 takes N.
template <size_t NC>
class Montgomery {
 public:
  Montgomery(const limb* n, size_t N) : FN(NC ? NC : N), FMod(n, n + FN), FScratch(FN + 2) {
    // -n^-1 mod 2^64 by Newton's iteration (each step doubles the correct bits).
    limb inv = n[0];
    for (int i = 0; i < 6; ++i) inv *= 2 - n[0] * inv;
    FNInv = ~inv + 1;
    // R mod n (R = 2^(64N)): 2^(b-1) < n, doubled up to 2^(64N).
    const size_t top = FN - 1;
    const int topBits = 64 - __builtin_clzll(n[top]);
    const size_t b = top * 64 + topBits;
    FOne.assign(FN, 0);
    FOne[(b - 1) / 64] = limb(1) << ((b - 1) % 64);
    for (size_t i = b - 1; i < 64 * FN; ++i) Double(FOne.data());
    FMinusOne.assign(FN, 0);
    Sub(FMinusOne.data(), FMod.data(), FOne.data());
    // R^2 mod n: the Montgomery form of 2^(64N), as a power of the form of 2.
    std::vector<limb> two(FOne);
    Double(two.data());
    FR2 = FOne;
    const size_t e = 64 * FN;
    for (int bit = 63 - __builtin_clzll(e); bit >= 0; --bit) {
      Sqr(FR2.data(), FR2.data());
      if ((e >> bit) & 1) Mul(FR2.data(), FR2.data(), two.data());
    }
  }

  size_t Limbs() const { return FN; }
  const limb* One() const { return FOne.data(); }
  const limb* MinusOne() const { return FMinusOne.data(); }

  // r = a * b / R mod n, for a, b < n; r may be a or b.
  void Mul(limb* r, const limb* a, const limb* b) const {
    if constexpr (NC > 0) {
      MulFixed<NC>(r, a, b, FMod.data(), FNInv);
    } else {
      MulAny(r, a, b, FMod.data(), FNInv, FN, FScratch.data());
    }
  }

  // r = a * a / R mod n; r may be a.
  void Sqr(limb* r, const limb* a) const {
    if constexpr (NC > 0) {
      SqrFixed<NC>(r, a, FMod.data(), FNInv);
    } else {
      MulAny(r, a, a, FMod.data(), FNInv, FN, FScratch.data());
    }
  }

  // The Montgomery form of a (a < n).
  void ToForm(limb* r, const limb* a) const { Mul(r, a, FR2.data()); }

  // y = x^e in Montgomery form (x in form), e of ebits bits (e >= 1), by sliding
  // windows over the exponent bits from the top.
  void Pow(limb* y, const limb* x, const limb* e, size_t ebits) const {
    const size_t N = NC ? NC : FN;
    const int w = ebits > 384 ? 6 : ebits > 128 ? 5 : ebits > 24 ? 4 : 1;
    std::vector<limb> table(N << (w - 1));  // x, x^3, x^5, ... x^(2^w - 1)
    std::copy(x, x + N, table.data());
    if (w > 1) {
      std::vector<limb> x2(N);
      Sqr(x2.data(), x);
      for (size_t i = 1; i < (size_t(1) << (w - 1)); ++i) {
        Mul(&table[i * N], &table[(i - 1) * N], x2.data());
      }
    }
    auto bit = [e](size_t i) { return (e[i / 64] >> (i % 64)) & 1; };
    bool started = false;
    size_t i = ebits;
    while (i > 0) {
      if (!bit(i - 1)) {
        if (started) Sqr(y, y);
        --i;
        continue;
      }
      // The window from bit i-1 down to the lowest set bit within w bits.
      size_t j = i >= size_t(w) ? i - w : 0;
      while (!bit(j)) ++j;
      size_t value = 0;
      for (size_t k = i; k > j; --k) value = value << 1 | bit(k - 1);
      const limb* entry = &table[(value >> 1) * N];
      if (!started) {
        std::copy(entry, entry + N, y);
        started = true;
      } else {
        for (size_t k = j; k < i; ++k) Sqr(y, y);
        Mul(y, y, entry);
      }
      i = j;
    }
    if (!started) std::copy(FOne.begin(), FOne.end(), y);
  }

  bool Equal(const limb* a, const limb* b) const {
    const size_t N = NC ? NC : FN;
    for (size_t i = 0; i < N; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }

 private:
  bool Less(const limb* a, const limb* b) const {
    const size_t N = NC ? NC : FN;
    for (size_t i = N; i > 0; --i)
      if (a[i - 1] != b[i - 1]) return a[i - 1] < b[i - 1];
    return false;
  }
  // r = a - b (a >= b modulo 2^(64N)).
  void Sub(limb* r, const limb* a, const limb* b) const {
    const size_t N = NC ? NC : FN;
    limb borrow = 0;
    for (size_t i = 0; i < N; ++i) {
      const limb d = a[i] - b[i] - borrow;
      borrow = (a[i] < b[i]) || (a[i] == b[i] && borrow) ? 1 : 0;
      r[i] = d;
    }
  }
  // a = 2a mod n (a < n).
  void Double(limb* a) const {
    const size_t N = NC ? NC : FN;
    limb carry = 0;
    for (size_t i = 0; i < N; ++i) {
      const limb next = a[i] >> 63;
      a[i] = a[i] << 1 | carry;
      carry = next;
    }
    if (carry || !Less(a, FMod.data())) Sub(a, a, FMod.data());
  }

  size_t FN;
  std::vector<limb> FMod;
  mutable std::vector<limb> FScratch;
  limb FNInv = 0;
  std::vector<limb> FOne, FMinusOne, FR2;
};

// Limbs of a byte magnitude, zero-padded to N limbs.
std::vector<limb> ToLimbs(const uint8_t* bytes, size_t len, size_t N) {
  std::vector<limb> out(N, 0);
  std::memcpy(out.data(), bytes, std::min(len, N * 8));
  return out;
}

// Zero-fills a byte buffer in a way the compiler keeps.
void WipeBytes(void* p, size_t n) {
  if (n > 0) explicit_bzero(p, n);
}

template <size_t NC>
bool RabinMillerCompositeT(const uint8_t* n, size_t len, uint32_t iterations) {
  const size_t N = (len + 7) / 8;
  const size_t B = len / 2 + 1;  // byte length of the bases
  std::vector<limb> mod = ToLimbs(n, len, N);
  Montgomery<NC> mont(mod.data(), N);

  // n - 1 = m * 2^s with m odd.
  std::vector<limb> m = mod;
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
  std::vector<uint8_t> draw(B);
  std::vector<limb> a(N), y(N);
  bool composite = false;
  for (uint32_t round = 0; round < iterations && !composite; ++round) {
    // A base 1 < a < n from B random bytes, drawn again until it fits.
    for (;;) {
      generator.RandomBytes(draw.data(), static_cast<uint32_t>(B));
      std::fill(a.begin(), a.end(), 0);
      std::memcpy(a.data(), draw.data(), std::min(B, N * 8));
      bool fits = B <= N * 8 || TrimmedLen(draw.data() + N * 8, B - N * 8) == 0;
      if (fits) {
        // compare a with n (both N limbs)
        int cmp = 0;
        for (size_t i = N; i > 0 && cmp == 0; --i)
          if (a[i - 1] != mod[i - 1]) cmp = a[i - 1] < mod[i - 1] ? -1 : 1;
        bool aboveOne = a[0] > 1;
        for (size_t i = 1; i < N && !aboveOne; ++i) aboveOne = a[i] != 0;
        if (cmp < 0 && aboveOne) break;
      }
    }
    mont.ToForm(a.data(), a.data());
    mont.Pow(y.data(), a.data(), m.data(), mbits);
    for (size_t k = 0;;) {
      if (k == 0 && mont.Equal(y.data(), mont.One())) break;  // passes
      if (mont.Equal(y.data(), mont.MinusOne())) break;       // passes
      if (k > 0 && mont.Equal(y.data(), mont.One())) {
        composite = true;
        break;
      }
      if (++k >= s) {
        composite = true;
        break;
      }
      mont.Sqr(y.data(), y.data());
    }
  }
  WipeBytes(draw.data(), draw.size());
  return composite;
}

// Rabin-Miller stage on n of len bytes (trimmed), at least one round. The Montgomery
// form needs an odd n >= 3; the other values never reach this stage.
bool RabinMillerComposite(const uint8_t* n, size_t len, uint32_t iterations) {
  if ((n[0] & 1) == 0 || (len == 1 && n[0] < 3)) return !(len == 1 && n[0] == 2);
  iterations = std::max<uint32_t>(iterations, 1);
  switch ((len + 7) / 8) {
    case 1:
      return RabinMillerCompositeT<1>(n, len, iterations);
    case 2:
      return RabinMillerCompositeT<2>(n, len, iterations);
    case 3:
      return RabinMillerCompositeT<3>(n, len, iterations);
    case 4:
      return RabinMillerCompositeT<4>(n, len, iterations);
    case 5:
      return RabinMillerCompositeT<5>(n, len, iterations);
    case 6:
      return RabinMillerCompositeT<6>(n, len, iterations);
    case 7:
      return RabinMillerCompositeT<7>(n, len, iterations);
    case 8:
      return RabinMillerCompositeT<8>(n, len, iterations);
    default:
      return RabinMillerCompositeT<0>(n, len, iterations);
  }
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
  std::vector<uint8_t> cand(n0, n0 + len);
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
    std::array<uint32_t, kTrialPrimes> residue{};
    for (int i = 1; i < kTrialPrimes; ++i) residue[i] = ByteMod(n0, len, kDivisors[i]);
    std::vector<uint8_t> composite(kWindow);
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
  WipeBytes(cand.data(), cand.size());
  return accepted;
}

}  // namespace

bool TLbBigInt::IsComposite(uint32_t Iterations) {
  Trim();  // "Buffer not assigned" / "No Number", then trimmed
  // The magnitude is tested; the sign plays no part.
  return CompositeVerdict(IntBuf(), static_cast<size_t>(Size()), Iterations);
}

void TLbBigInt::RandomPrime(uint8_t Iterations) {
  if (IntBuf() == nullptr) throw Exception("Buffer not assigned");
  const size_t L = static_cast<size_t>(Int().IntBuf.dwLen);
  std::vector<uint8_t> buffer(L);
  TLbRandomGenerator generator;
  try {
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
  } catch (...) {
    WipeBytes(buffer.data(), buffer.size());
    throw;
  }
  WipeBytes(buffer.data(), buffer.size());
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
