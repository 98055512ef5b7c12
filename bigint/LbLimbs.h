// Natural numbers as little-endian arrays of 64-bit limbs: the arithmetic beneath
// the big integers (LbBigIntAccess.h carries values between the two).
//
// The word loops are in LbWords.h, long division in LbLongDivision.cpp, Montgomery
// arithmetic in LbMontgomery.h and exponentiation in LbModExp.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bigint/LbWords.h"
#include "platform/Wipe.h"

namespace bigint {

// A natural number, trimmed: no top zero limbs; zero is the empty vector.
// Its blocks are wiped when released, so working values leave no key bytes behind.
using TNat = std::vector<limb, platform::TWipeAllocator<limb>>;

void Norm(TNat& a);
int Cmp(const limb* a, size_t an, const limb* b, size_t bn);
inline int Cmp(const TNat& a, const TNat& b) {
  return Cmp(a.data(), a.size(), b.data(), b.size());
}
inline bool IsOne(const TNat& v) {
  return v.size() == 1 && v[0] == 1;
}
inline bool IsEven(const TNat& v) {
  return v.empty() || (v[0] & 1) == 0;
}

TNat Add(const limb* a, size_t an, const limb* b, size_t bn);
// a - b for a >= b; a borrow left over fails with "Subtraction error".
TNat Sub(const limb* a, size_t an, const limb* b, size_t bn);
TNat Mul(const limb* a, size_t an, const limb* b, size_t bn);
inline TNat Add(const TNat& a, const TNat& b) {
  return Add(a.data(), a.size(), b.data(), b.size());
}
inline TNat Sub(const TNat& a, const TNat& b) {
  return Sub(a.data(), a.size(), b.data(), b.size());
}
inline TNat Mul(const TNat& a, const TNat& b) {
  return Mul(a.data(), a.size(), b.data(), b.size());
}
TNat Shl(const limb* a, size_t an, uint64_t bits);
TNat Shr(const limb* a, size_t an, uint64_t bits);

// Working limbs: on the stack up to 160 limbs, on the heap beyond; wiped when dropped.
// Not initialised.
class TScratchLimbs {
 public:
  explicit TScratchLimbs(size_t n) : FN(n) {
    if (n > kInline) FHeap.resize(n);
  }
  ~TScratchLimbs() {
    if (FN <= kInline) platform::Wipe(FInline, FN * sizeof(limb));
  }
  TScratchLimbs(const TScratchLimbs&) = delete;
  TScratchLimbs& operator=(const TScratchLimbs&) = delete;
  limb* data() { return FN <= kInline ? FInline : FHeap.data(); }

 private:
  static constexpr size_t kInline = 160;
  size_t FN;
  limb FInline[kInline];
  TNat FHeap;
};

// r[0..an+bn) = a * b for an, bn >= 1 (untrimmed); r must not overlap a or b. Equal
// lengths up to 16 limbs take the MULX/ADX rows where the processor has them.
void MulInto(limb* r, const limb* a, size_t an, const limb* b, size_t bn);

// Quotient and remainder of n by a non-zero d ("Division by zero" otherwise); either
// output may be null. The outputs must not hold n's or d's limbs.
void DivMod(const limb* n, size_t nn, const limb* d, size_t dn, TNat* q, TNat* r);

// The scratch limbs DivModInto needs.
inline size_t DivScratchSize(size_t nn, size_t dn) {
  return nn + dn + 1;
}
// The same into given limbs, for nn >= dn >= 1 with d's top limb non-zero: q gets
// nn - dn + 1 limbs, r gets dn limbs (untrimmed; either may be null). Neither may
// overlap n, d or the scratch.
void DivModInto(const limb* n, size_t nn, const limb* d, size_t dn, limb* q, limb* r,
                limb* scratch);

}  // namespace bigint
