// Modular exponentiation x^e mod m on natural numbers.
//
// NOT CONSTANT-TIME: the steps follow the bits of the exponent (sliding windows) and
// the values (final subtractions); see LbMontgomery.h.
#pragma once

#include <cstddef>

#include "bigint/LbLimbs.h"

namespace bigint {

// x^e mod m for m > 1 (the caller answers e = 0 and m <= 1 itself); x may exceed m;
// e is given as limbs (any length, untrimmed). An odd m takes Montgomery
// multiplication with sliding windows, an even one square-and-multiply with long
// division.
TNat PowMod(const limb* x, size_t xn, const limb* e, size_t en, const limb* m, size_t mn);

}  // namespace bigint
