// Linux: no core file (RLIMIT_CORE 0, also for children) and not dumpable, which
// also refuses ptrace attaching and /proc/PID/mem reads by processes of the same user.
#include "platform/Hardening.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace platform {

bool HardenProcess() noexcept {
  const rlimit none{0, 0};
  const bool noCore = ::setrlimit(RLIMIT_CORE, &none) == 0;
  const bool notDumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
  return noCore && notDumpable;
}

}  // namespace platform
