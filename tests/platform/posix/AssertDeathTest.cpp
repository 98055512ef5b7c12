// A failed TOVEK_CHECK stops the process with its condition, in every build. (Death
// tests start a child process per case; they run on the Linux builds.)
#include <gtest/gtest.h>

#include "platform/Assert.h"

namespace {

TEST(AssertDeathTest, CheckStopsInEveryBuild) {
  const int index = 3;
  const int count = 3;
  EXPECT_DEATH(TOVEK_CHECK(index < count), "assertion failed: index < count");
}

}  // namespace
