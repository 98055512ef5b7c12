// The Montgomery kernels' preconditions are checked in the sanitizer build: a caller
// that breaks one stops at once instead of computing a wrong value.
#include <gtest/gtest.h>

#include "bigint/LbMontgomery.h"

namespace {

using bigint::limb;

#if defined(TOVEK_ASSERTIONS)

TEST(MontgomeryPreconditionsDeathTest, EvenModulusOrZeroTopLimb) {
  const limb even[2] = {10, 1};
  EXPECT_DEATH(bigint::TMontContext(even, 2), "assertion failed");
  const limb zeroTop[2] = {11, 0};
  EXPECT_DEATH(bigint::TMontContext(zeroTop, 2), "assertion failed");
}

TEST(MontgomeryPreconditionsDeathTest, OperandNotBelowModulus) {
  const limb m[2] = {11, 1};
  const limb big[2] = {12, 1};
  const limb small[2] = {3, 0};
  bigint::TMontContext mont(m, 2);
  limb r[2];
  EXPECT_DEATH(mont.Mul(r, big, small), "assertion failed");
  EXPECT_DEATH(mont.Sqr(r, m), "assertion failed");
  EXPECT_DEATH(mont.Pow(r, big, small, 2), "assertion failed");
}

#endif

}  // namespace
