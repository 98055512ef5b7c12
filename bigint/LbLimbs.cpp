// Addition, subtraction, multiplication and shifts of natural numbers.
#include "bigint/LbLimbs.h"

#include "bigint/LbAdx.h"

#include <algorithm>
#include <utility>

#include "platform/Exception.h"

namespace bigint {

void Norm(TNat& a) {
  a.resize(NormLen(a.data(), a.size()));
}

int Cmp(const limb* a, size_t an, const limb* b, size_t bn) {
  an = NormLen(a, an);
  bn = NormLen(b, bn);
  // With top zero limbs dropped, the longer number is the larger; at equal lengths the highest
  // differing limb decides.
  if (an != bn) return an < bn ? -1 : 1;
  for (size_t i = an; i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

TNat Add(const limb* a, size_t an, const limb* b, size_t bn) {
  if (an < bn) {
    std::swap(a, b);
    std::swap(an, bn);
  }
  TNat r(an + 1);
  limb c = bn ? AddN(r.data(), a, b, bn) : 0;
  for (size_t i = bn; i < an; ++i) {
    limb s = a[i] + c;
    // The sum wraps only when a[i] is all ones and c is 1: s becomes 0, which is below c, so the
    // carry moves on.
    c = s < c ? 1 : 0;
    r[i] = s;
  }
  r[an] = c;
  Norm(r);
  return r;
}

TNat Sub(const limb* a, size_t an, const limb* b, size_t bn) {
  // Trimming b first lets a b padded with top zero limbs pass the length test below.
  bn = NormLen(b, bn);
  if (bn > an) throw Exception(TErrorKind::Argument, "Subtraction error");
  TNat r(an);
  limb borrow = bn ? SubN(r.data(), a, b, bn) : 0;
  for (size_t i = bn; i < an; ++i) {
    limb ai = a[i];
    r[i] = ai - borrow;
    borrow = ai < borrow ? 1 : 0;
  }
  // Catches a < b at equal lengths, which the length test lets through: 3 - 5 leaves a borrow of
  // 1.
  if (borrow) throw Exception(TErrorKind::Argument, "Subtraction error");
  Norm(r);
  return r;
}

void MulInto(limb* r, const limb* a, size_t an, const limb* b, size_t bn) {
  // Only the same array counts as a square; equal values held in two arrays take the general
  // product.
  if (a == b && an == bn) {
    SqrBasecase(r, a, an);
    return;
  }
#if defined(TOVEK_BIGINT_ADX)
  if (an == bn && AdxUsable()) {
    // A null product for this length falls through to the portable loop.
    if (TProductFn product = AdxProduct(an)) {
      product(r, a, b);
      return;
    }
  }
#endif
  if (an >= bn) {
    MulBasecase(r, a, an, b, bn);
  } else {
    MulBasecase(r, b, bn, a, an);
  }
}

TNat Mul(const limb* a, size_t an, const limb* b, size_t bn) {
  an = NormLen(a, an);
  bn = NormLen(b, bn);
  if (an == 0 || bn == 0) return TNat();
  TNat r(an + bn);
  MulInto(r.data(), a, an, b, bn);
  Norm(r);
  return r;
}

TNat Shl(const limb* a, size_t an, uint64_t bits) {
  an = NormLen(a, an);
  if (an == 0) return TNat();
  size_t s = bits / 64;
  unsigned rb = bits % 64;
  TNat r(an + s + 1);
  // Whole-limb shifts go apart because a[i] >> (64 - rb) would shift by 64, which is undefined.
  if (rb == 0) {
    std::copy(a, a + an, r.begin() + s);
  } else {
    limb c = 0;
    for (size_t i = 0; i < an; ++i) {
      r[i + s] = (a[i] << rb) | c;
      c = a[i] >> (64 - rb);
    }
    r[an + s] = c;
  }
  Norm(r);
  return r;
}

TNat Shr(const limb* a, size_t an, uint64_t bits) {
  an = NormLen(a, an);
  size_t s = bits / 64;
  unsigned rb = bits % 64;
  // Covers zero as well, and keeps an - s from wrapping.
  if (s >= an) return TNat();
  TNat r(an - s);
  for (size_t i = 0; i < an - s; ++i) {
    limb lo = a[i + s] >> rb;
    // The low bits of the next limb fill the top of this one. For two limbs and bits = 68, s = 1
    // and rb = 4, so the single result limb is a[1] >> 4 and hi is 0.
    limb hi = (rb != 0 && i + s + 1 < an) ? a[i + s + 1] << (64 - rb) : 0;
    r[i] = lo | hi;
  }
  Norm(r);
  return r;
}

}  // namespace bigint
