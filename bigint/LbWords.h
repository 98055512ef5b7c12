// Word-level loops over little-endian arrays of 64-bit limbs: the building blocks of
// every multi-limb operation. Each states what it needs from its caller; those
// needs are checked by TOVEK_ASSERT in the sanitizer build.
//
// Carry bounds. With B = 2^64 every limb is at most B - 1, so
//   a * b + c + d <= (B - 1)^2 + 2(B - 1) = B^2 - 1
// for limbs a, b, c, d: a product plus two limbs always fits a double limb, and its
// high half is again a limb. All loops below rest on this one inequality.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Assert.h"

namespace bigint {

using limb = uint64_t;
__extension__ typedef unsigned __int128 dlimb;

// The length of a without its top zero limbs.
inline size_t NormLen(const limb* a, size_t n) {
  while (n != 0 && a[n - 1] == 0) --n;
  return n;
}

// Bits of a (0 for zero).
inline size_t BitLength(const limb* a, size_t n) {
  n = NormLen(a, n);
  if (n == 0) return 0;
  return 64 * (n - 1) + (64 - __builtin_clzll(a[n - 1]));
}

// Bytes of a without its top zero bytes (0 for zero).
inline size_t ByteLength(const limb* a, size_t n) {
  return (BitLength(a, n) + 7) / 8;
}

// Bit i of e.
inline unsigned Bit(const limb* e, size_t i) {
  return (e[i / 64] >> (i % 64)) & 1;
}

// r = a + b over n limbs; returns the carry (0 or 1). r may be a or b, but may not
// overlap either in any other way. a[i] + b[i] + c <= 2(B - 1) + 1 < 2B: the carry
// stays 0 or 1.
inline limb AddN(limb* r, const limb* a, const limb* b, size_t n) {
  limb c = 0;
  for (size_t i = 0; i < n; ++i) {
    dlimb s = (dlimb)a[i] + b[i] + c;
    r[i] = (limb)s;
    c = (limb)(s >> 64);
  }
  return c;
}

// r = a - b over n limbs; returns the borrow (0 or 1). Aliasing as for AddN.
inline limb SubN(limb* r, const limb* a, const limb* b, size_t n) {
  limb borrow = 0;
  for (size_t i = 0; i < n; ++i) {
    limb ai = a[i], bi = b[i];
    limb d = ai - bi - borrow;
    borrow = (ai < bi) || (ai == bi && borrow) ? 1 : 0;
    r[i] = d;
  }
  return borrow;
}

// r[0..n) = a[0..n) * b; returns the high limb. r may be a. By the bound above
// a[i] * b + c < B^2, so the carry c is always a limb.
inline limb Mul1(limb* r, const limb* a, size_t n, limb b) {
  limb c = 0;
  for (size_t i = 0; i < n; ++i) {
    dlimb t = (dlimb)a[i] * b + c;
    r[i] = (limb)t;
    c = (limb)(t >> 64);
  }
  return c;
}

// r[0..n) += a[0..n) * b; returns the carry limb. r may be a. a[i] * b + r[i] + c
// is a product plus two limbs, below B^2.
inline limb AddMul1(limb* r, const limb* a, size_t n, limb b) {
  limb c = 0;
  for (size_t i = 0; i < n; ++i) {
    dlimb t = (dlimb)a[i] * b + r[i] + c;
    r[i] = (limb)t;
    c = (limb)(t >> 64);
  }
  return c;
}

// r[0..n) -= a[0..n) * b; returns the borrow limb. r must not overlap a. The sum
// a[i] * b + c is at most (B - 1)^2 + B - 1 = (B - 1) * B: its high half is B - 1
// only when its low half is 0, and then the low limb borrows nothing, so the
// borrow limb c stays a limb.
inline limb SubMul1(limb* r, const limb* a, size_t n, limb b) {
  limb c = 0;
  for (size_t i = 0; i < n; ++i) {
    dlimb t = (dlimb)a[i] * b + c;
    limb lo = (limb)t;
    c = (limb)(t >> 64);
    limb ri = r[i];
    r[i] = ri - lo;
    c += ri < lo ? 1 : 0;
  }
  return c;
}

// r[0..an+bn) = a * b. an, bn >= 1; r must not overlap a or b. Row j adds a * b[j]
// at place j; its carry is the new top limb r[an + j], so nothing ever carries
// beyond the product's an + bn limbs.
inline void MulBasecase(limb* r, const limb* a, size_t an, const limb* b, size_t bn) {
  TOVEK_ASSERT(an >= 1 && bn >= 1);
  TOVEK_ASSERT(r + an + bn <= a || a + an <= r);
  TOVEK_ASSERT(r + an + bn <= b || b + bn <= r);
  r[an] = Mul1(r, a, an, b[0]);
  for (size_t j = 1; j < bn; ++j) r[an + j] = AddMul1(r + j, a, an, b[j]);
}

// r[0..2n) = 2r + the squares a[i]^2 at places 2i: the last step of a square, r
// holding the sum of the cross products a[i] * a[j], i < j (below a^2 / 2, so the
// bit shifted out of the top is zero and the result a^2 fits 2n limbs).
__attribute__((always_inline)) inline void DoubleAddSquares(limb* r, const limb* a, size_t n) {
  limb c = 0;
#pragma GCC unroll 32
  for (size_t i = 0; i < 2 * n; ++i) {
    limb v = r[i];
    r[i] = (v << 1) | c;
    c = v >> 63;
  }
  c = 0;
#pragma GCC unroll 16
  for (size_t i = 0; i < n; ++i) {
    dlimb sq = (dlimb)a[i] * a[i];
    dlimb s = (dlimb)r[2 * i] + (limb)sq + c;
    r[2 * i] = (limb)s;
    s = (dlimb)r[2 * i + 1] + (limb)(sq >> 64) + (limb)(s >> 64);
    r[2 * i + 1] = (limb)s;
    c = (limb)(s >> 64);
  }
}

// r[0..2n) = a * a. n >= 1; r must not overlap a. The products a[i] * a[j] for i < j
// are summed once (row i leaves its carry at place n + i, the row's top), then
// doubled and the squares added.
inline void SqrBasecase(limb* r, const limb* a, size_t n) {
  TOVEK_ASSERT(n >= 1);
  TOVEK_ASSERT(r + 2 * n <= a || a + n <= r);
  if (n == 1) {
    dlimb t = (dlimb)a[0] * a[0];
    r[0] = (limb)t;
    r[1] = (limb)(t >> 64);
    return;
  }
  r[0] = 0;
  r[n] = Mul1(r + 1, a + 1, n - 1, a[0]);
  for (size_t i = 1; i + 1 < n; ++i) r[n + i] = AddMul1(r + 2 * i + 1, a + i + 1, n - i - 1, a[i]);
  r[2 * n - 1] = 0;
  DoubleAddSquares(r, a, n);
}

// (hi:lo) / d for hi < d, which makes the quotient a limb; *rem gets the remainder.
inline limb DivQ(limb hi, limb lo, limb d, limb* rem) {
  TOVEK_ASSERT(hi < d);
#if defined(__x86_64__)
  limb q, r;
  __asm__("divq %4" : "=a"(q), "=d"(r) : "a"(lo), "d"(hi), "rm"(d) : "cc");
  *rem = r;
  return q;
#else
  dlimb n = ((dlimb)hi << 64) | lo;
  *rem = (limb)(n % d);
  return (limb)(n / d);
#endif
}

}  // namespace bigint
