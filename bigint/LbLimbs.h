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

namespace lbint {

// A natural number, trimmed: no top zero limbs; zero is the empty vector.
// Its blocks are wiped when released, so working values leave no key bytes behind.
using Nat = std::vector<limb, platform::TWipeAllocator<limb>>;

void Norm(Nat& a);
int Cmp(const limb* a, size_t an, const limb* b, size_t bn);
inline int Cmp(const Nat& a, const Nat& b) {
  return Cmp(a.data(), a.size(), b.data(), b.size());
}
inline bool IsOne(const Nat& v) {
  return v.size() == 1 && v[0] == 1;
}
inline bool IsEven(const Nat& v) {
  return v.empty() || (v[0] & 1) == 0;
}

Nat Add(const limb* a, size_t an, const limb* b, size_t bn);
// a - b for a >= b; a borrow left over fails with "Subtraction error".
Nat Sub(const limb* a, size_t an, const limb* b, size_t bn);
Nat Mul(const limb* a, size_t an, const limb* b, size_t bn);
inline Nat Add(const Nat& a, const Nat& b) {
  return Add(a.data(), a.size(), b.data(), b.size());
}
inline Nat Sub(const Nat& a, const Nat& b) {
  return Sub(a.data(), a.size(), b.data(), b.size());
}
inline Nat Mul(const Nat& a, const Nat& b) {
  return Mul(a.data(), a.size(), b.data(), b.size());
}
Nat Shl(const limb* a, size_t an, uint64_t bits);
Nat Shr(const limb* a, size_t an, uint64_t bits);

// Working limbs: on the stack up to 160 limbs, on the heap beyond; wiped when dropped.
// Not initialised.
class ScratchLimbs {
 public:
  explicit ScratchLimbs(size_t n) : FN(n) {
    if (n > kInline) FHeap.resize(n);
  }
  ~ScratchLimbs() {
    if (FN <= kInline) platform::Wipe(FInline, FN * sizeof(limb));
  }
  ScratchLimbs(const ScratchLimbs&) = delete;
  ScratchLimbs& operator=(const ScratchLimbs&) = delete;
  limb* data() { return FN <= kInline ? FInline : FHeap.data(); }

 private:
  static constexpr size_t kInline = 160;
  size_t FN;
  limb FInline[kInline];
  Nat FHeap;
};

// r[0..an+bn) = a * b for an, bn >= 1 (untrimmed); r must not overlap a or b. Equal
// lengths up to 16 limbs take the MULX/ADX rows where the processor has them.
void MulInto(limb* r, const limb* a, size_t an, const limb* b, size_t bn);

// Quotient and remainder of n by a non-zero d ("Division by zero" otherwise); either
// output may be null. The outputs must not hold n's or d's limbs.
void DivMod(const limb* n, size_t nn, const limb* d, size_t dn, Nat* q, Nat* r);

// The scratch limbs DivModInto needs.
inline size_t DivScratchSize(size_t nn, size_t dn) {
  return nn + dn + 1;
}
// The same into given limbs, for nn >= dn >= 1 with d's top limb non-zero: q gets
// nn - dn + 1 limbs, r gets dn limbs (untrimmed; either may be null). Neither may
// overlap n, d or the scratch.
void DivModInto(const limb* n, size_t nn, const limb* d, size_t dn, limb* q, limb* r,
                limb* scratch);

}  // namespace lbint
