// The bridge between TLbBigInt's value record and the natural numbers below it: the
// one place that knows both. The methods of TLbBigInt reach the record and the
// magnitude buffers through it; the word loops, limbs and kernels (LbWords.h,
// LbLimbs.h, LbMontgomery.h, LbModExp.h) know nothing of the byte class.
//
// A magnitude buffer is allocated in whole limbs and is zero past the used bytes, so
// the little-endian bytes of a magnitude read as limbs are exactly a natural number
// (x86-64 is little-endian); the kernels may read it in place.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bigint/LbBigInt.h"
#include "bigint/LbLimbs.h"

struct TLbBigIntAccess {
  static LbInteger& Rec(TLbBigInt& x) { return x.FI; }
  // Bytes allocated for a capacity of len bytes: whole limbs, at least one.
  static size_t AllocatedBytes(int32_t len);
  // Allocation and release of magnitude buffers (whole limbs, zero-filled; wiped on release).
  static uint8_t* Allocate(int32_t len);
  static void Release(uint8_t* p, int32_t len);
  // Raises the capacity to at least len, keeping the bytes.
  static void Reserve(TLbBigInt& x, int32_t len);
  // "Buffer not assigned" / "No Number", then trim.
  static void Check(TLbBigInt& x);
  // The magnitude's used bytes as a natural number.
  static bigint::TNat Value(const TLbBigInt& x);
  // A checked copy of an operand's magnitude ("No Number" when it holds no value).
  static bigint::TNat Operand(const TLbBigInt& x);
  // The magnitude read in place as limbs, without top zero limbs: *n limbs at the
  // result, 0 for zero or no value. OperandLimbs fails with "No Number" for an
  // operand without value, as Operand does. Valid until the number is next changed.
  static const bigint::limb* Limbs(const TLbBigInt& x, size_t* n);
  static const bigint::limb* OperandLimbs(const TLbBigInt& x, size_t* n);
  // Replaces the value by a computed result: trimmed v, or exactly len bytes at p.
  static void Take(TLbBigInt& x, const bigint::TNat& v, bool sign);
  static void TakeBytes(TLbBigInt& x, const uint8_t* p, int32_t len, bool sign);
  // The same for n limbs at v, trimmed (zero is one byte); v must not be x's buffer.
  static void TakeLimbs(TLbBigInt& x, const bigint::limb* v, size_t n, bool sign);
};
