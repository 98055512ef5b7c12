// Montgomery arithmetic modulo an odd m, for the modular exponentiation and the
// Rabin-Miller rounds.
//
// NOT CONSTANT-TIME. The exponentiation looks at the exponent's bits to choose its
// steps (sliding windows), and the kernels end with a comparison whose outcome shows
// in the timing. Nothing here may be used where a secret exponent must be hidden
// from an observer of the machine's timing or caches.
#pragma once

#include <cstddef>

#include "bigint/LbLimbs.h"

namespace bigint {

// What a kernel works with: the modulus m of n limbs, -m^-1 mod 2^128 (FMInv the low
// limb, FMInv1 the high one) and the scratch space of its products (3n + 2 limbs).
// Every operation writes that scratch, so the operations take their kernel non-const,
// and one kernel serves one thread at a time.
struct TMontKernel {
  const limb* FM;
  size_t FN;
  limb FMInv;
  limb* FS;
  limb FMInv1;
};

// The operations of one kernel class (LbMontKernels.h), chosen once per modulus.
struct TMontOps {
  void (*Mul)(TMontKernel&, limb* r, const limb* a, const limb* b);
  void (*Sqr)(TMontKernel&, limb* r, const limb* a);
  // r = t / R mod m for t < m * R of 2n limbs (destroyed; t may be the scratch).
  void (*Reduce)(TMontKernel&, limb* r, limb* t);
  // r = a^e for ebits >= 1 (LbWindowPow.h).
  void (*Pow)(TMontKernel&, limb* r, const limb* a, const limb* e, size_t ebits);
  // r1 = a1^e and r2 = a2^e on two kernels (two scratch areas) side by side.
  void (*Pow2)(TMontKernel (&)[2], limb* r1, const limb* a1, limb* r2, const limb* a2,
               const limb* e, size_t ebits);
};

// Montgomery arithmetic modulo m of n limbs with R = 2^(64n), prepared once per
// modulus: -m^-1 mod 2^64, R^2 mod m, R mod m, and the kernels for n limbs (MULX/ADX
// rows where the processor has them).
//
// Preconditions (checked by TOVEK_ASSERT in the sanitizer build):
//  - m is odd, m > 1, and its top limb m[n-1] is not zero;
//  - every operand is n limbs and below m, unless stated otherwise;
//  - a result may be written over an operand (r == a or r == b), but must not
//    overlap one in any other way; Pow's result must not be its base.
// The arithmetic writes the context's own scratch area (and One() makes R mod m when
// first asked for), so it is non-const: a context serves one thread at a time. The
// const members only read and may be called from several threads at once.
class TMontContext {
 public:
  TMontContext(const limb* m, size_t n);
  TMontContext(const TMontContext&) = delete;
  TMontContext& operator=(const TMontContext&) = delete;

  size_t Size() const { return FN; }
  const limb* Modulus() const { return FData.data(); }
  // 1 in Montgomery form (R mod m), made when first asked for.
  const limb* One();

  void ToMont(limb* r, const limb* a);              // r = a * R mod m
  void FromMont(limb* r, const limb* a);            // r = a / R mod m; a may be any n limbs
  void Mul(limb* r, const limb* a, const limb* b);  // r = a * b / R mod m
  void Sqr(limb* r, const limb* a);                 // r = a * a / R mod m
  // r = a^e, a and r in Montgomery form, e of ebits bits (ebits 0 gives 1 in
  // Montgomery form), by sliding windows over the exponent from the top; r must not
  // overlap a. Not constant-time: the steps follow the exponent's bits.
  void Pow(limb* r, const limb* a, const limb* e, size_t ebits);
  // r1 = a1^e and r2 = a2^e at once, as Pow each: two independent exponentiations
  // overlap in the processor better than one after the other.
  void Pow2(limb* r1, const limb* a1, limb* r2, const limb* a2, const limb* e, size_t ebits);

 private:
  const limb* R2() const { return FData.data() + 2 * FN; }
  // Whether x (n limbs) is below m: the operands' precondition.
  bool Below(const limb* x) const;

  size_t FN;
  bool FHaveOne = false;
  // m, R mod m, R^2 mod m (n limbs each), then twice 3n + 2 limbs of scratch for the
  // products (the second for Pow2's second lane).
  TNat FData;
  TMontKernel FKernel[2];
  const TMontOps* FOps;
};

}  // namespace bigint
