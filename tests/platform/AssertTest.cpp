// The two tiers of platform/Assert.h: TOVEK_CHECK is evaluated in every build (that
// it stops the process: posix/AssertDeathTest.cpp), TOVEK_ASSERT only where
// TOVEK_ASSERTIONS is defined.
#include <gtest/gtest.h>

#include "platform/Assert.h"

namespace {

TEST(AssertTest, PassingChecksDoNothing) {
  int evaluated = 0;
  TOVEK_CHECK(++evaluated == 1);
  EXPECT_EQ(evaluated, 1);
}

TEST(AssertTest, AssertEvaluatesOnlyWhereCompiledIn) {
  int evaluated = 0;
  TOVEK_ASSERT(++evaluated == 1);
#if defined(TOVEK_ASSERTIONS)
  EXPECT_EQ(evaluated, 1);
#else
  EXPECT_EQ(evaluated, 0);
#endif
}

}  // namespace
