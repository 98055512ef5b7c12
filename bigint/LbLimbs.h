// Internal arithmetic kernels of TLbBigInt: natural numbers as little-endian arrays
// of 64-bit limbs. The byte magnitude of a TLbBigInt read as limbs is exactly this
// form (x86-64 is little-endian and the buffers are allocated in whole limbs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bigint/LbBigInt.h"
#include "platform/Wipe.h"

namespace lbint {

using limb = uint64_t;
__extension__ typedef unsigned __int128 dlimb;

// A natural number, trimmed: no top zero limbs; zero is the empty vector.
// Its blocks are wiped when released, so working values leave no key bytes behind.
using Nat = std::vector<limb, platform::TWipeAllocator<limb>>;

void Norm(Nat& a);
size_t NormLen(const limb* a, size_t n);
int Cmp(const limb* a, size_t an, const limb* b, size_t bn);
inline int Cmp(const Nat& a, const Nat& b) {
  return Cmp(a.data(), a.size(), b.data(), b.size());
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

// Quotient and remainder of n by a non-zero d (either output may be null).
void DivMod(const limb* n, size_t nn, const limb* d, size_t dn, Nat* q, Nat* r);
// x^e mod m for m > 1; x may exceed m. e is given as limbs (any length).
// Tests: false makes the Montgomery contexts made afterwards use the portable kernels
// even where MULX and ADX exist. Tests use TScopedAdxKernels.
void AllowAdxKernels(bool allowed);
// While it lives, AllowAdxKernels(allowed) holds; the former choice comes back when
// it ends, also when a test throws.
class TScopedAdxKernels {
 public:
  explicit TScopedAdxKernels(bool allowed);
  ~TScopedAdxKernels();
  TScopedAdxKernels(const TScopedAdxKernels&) = delete;
  TScopedAdxKernels& operator=(const TScopedAdxKernels&) = delete;

 private:
  bool FFormer;
};
Nat PowMod(const limb* x, size_t xn, const limb* e, size_t en, const limb* m, size_t mn);

// Montgomery arithmetic modulo an odd m > 1 of n limbs (top limb non-zero), with
// R = 2^(64n), prepared once per modulus: -m^-1 mod 2^64, R mod m, R^2 mod m, and the
// kernels for n limbs (MULX/ADX rows where the processor has them). Every operand is
// n limbs and below m; a result may be written over an operand. Not for use by two
// threads at once (the products share one scratch area).
class MontContext {
 public:
  MontContext(const limb* m, size_t n);
  MontContext(const MontContext&) = delete;
  MontContext& operator=(const MontContext&) = delete;

  size_t Size() const { return FN; }
  const limb* Modulus() const { return FData.data(); }
  // 1 in Montgomery form (R mod m).
  const limb* One() const;

  void ToMont(limb* r, const limb* a) const;    // r = a * R mod m
  void FromMont(limb* r, const limb* a) const;  // r = a / R mod m
  void Mul(limb* r, const limb* a, const limb* b) const;
  void Sqr(limb* r, const limb* a) const;
  // r = a^e, a and r in Montgomery form, e of ebits bits (1 when ebits is 0), by
  // sliding windows over the exponent from the top; r must not be a.
  void Pow(limb* r, const limb* a, const limb* e, size_t ebits) const;

  struct Kernels;

 private:
  const limb* R2() const { return FData.data() + 2 * FN; }
  limb* Scratch() const { return FData.data() + 3 * FN; }

  size_t FN;
  limb FMInv;
  mutable bool FHaveOne = false;
  // m, R mod m, R^2 mod m (n limbs each), then 3n + 2 limbs of scratch for the products.
  mutable Nat FData;
  const Kernels* FK;
};

}  // namespace lbint

// The bridge between TLbBigInt's record and the kernels.
struct LbBigIntAccess {
  static LbInteger& Rec(TLbBigInt& x) { return x.FI; }
  // Allocation and release of magnitude buffers (whole limbs, zero-filled; wiped on release).
  static uint8_t* Allocate(int32_t len);
  static void Release(uint8_t* p, int32_t len);
  // Raises the capacity to at least len, keeping the bytes.
  static void Reserve(TLbBigInt& x, int32_t len);
  // "Buffer not assigned" / "No Number", then trim.
  static void Check(TLbBigInt& x);
  // The magnitude's used bytes as a natural number.
  static lbint::Nat Value(const TLbBigInt& x);
  // A checked copy of an operand's magnitude ("No Number" when it holds no value).
  static lbint::Nat Operand(const TLbBigInt& x);
  // Replaces the value by a computed result: trimmed v, or exactly len bytes at p.
  static void Take(TLbBigInt& x, const lbint::Nat& v, bool sign);
  static void TakeBytes(TLbBigInt& x, const uint8_t* p, int32_t len, bool sign);
};
