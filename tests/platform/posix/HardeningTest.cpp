// Process hardening: after the call no core file is written and the process is not
// dumpable (no attaching, no reading of its memory by the same user's processes). The
// hard core limit stays, so that programs started from here may turn core files on.
#include "platform/Hardening.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Run in a child process, so that the test program itself stays as it was.
[[noreturn]] void HardenAndReport() {
  // Start from the opposite: core files allowed as far as the hard limit lets us.
  rlimit core{};
  ::getrlimit(RLIMIT_CORE, &core);
  core.rlim_cur = core.rlim_max;
  ::setrlimit(RLIMIT_CORE, &core);
  const rlim_t hard = core.rlim_max;
  ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
  if (::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 1) ::_exit(10);

  if (!platform::HardenProcess()) ::_exit(11);
  if (::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0) ::_exit(12);
  if (::getrlimit(RLIMIT_CORE, &core) != 0 || core.rlim_cur != 0 || core.rlim_max != hard) {
    ::_exit(13);
  }
  ::_exit(0);
}

TEST(Hardening, NoCoreFileAndNotDumpable) {
  EXPECT_EXIT(HardenAndReport(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
