// The MULX/ADX kernels of x86_64/LbMontAdx.cpp, built for x86-64 only.
#pragma once

#include <cstddef>

#include "bigint/LbWords.h"

namespace bigint {

struct TMontOps;

// Whether the MULX/ADX kernels serve: built for this processor, BMI2 and ADX present,
// and not switched off by TScopedAdxKernels(false) (bigint/TestSeams.h).
bool AdxUsable();

// t[0..2n) = a * b for n-limb a and b; t overlaps neither.
using TProductFn = void (*)(limb* t, const limb* a, const limb* b);

#if defined(TOVEK_BIGINT_ADX)
// The Montgomery kernels for n limbs, null where there are none (n above 16).
const TMontOps* AdxOps(size_t n);
// The product of two n-limb numbers, null where there is none (n above 16).
TProductFn AdxProduct(size_t n);
// SubMul1 (LbWords.h) for n >= 1.
limb SubMul1Adx(limb* r, const limb* a, size_t n, limb b);
#endif

}  // namespace bigint
