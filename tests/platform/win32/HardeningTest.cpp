// Process hardening on Windows: there are no core files to turn off; after the call
// a crash shows no dialog and leaves no error report of its own.
#include "platform/Hardening.h"

#include <gtest/gtest.h>

#include "support/TestSystem.h"

namespace {

TEST(Hardening, NoCrashDialogOrReport) {
  EXPECT_TRUE(platform::HardenProcess());
  EXPECT_TRUE(testsystem::CrashDialogsOff());
  // A second call changes nothing and still succeeds.
  EXPECT_TRUE(platform::HardenProcess());
  EXPECT_TRUE(testsystem::CrashDialogsOff());
}

}  // namespace
