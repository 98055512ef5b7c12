// Linux: no core file and not dumpable, which also refuses ptrace attaching and
// /proc/PID/mem reads by processes of the same user. Only the soft core limit is set:
// a program started from here (a browser opened by "Go") inherits the limits, and a
// hard limit of 0 would keep it from ever turning core files on again.
#include "platform/Hardening.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace platform {

bool HardenProcess() noexcept {
  rlimit core{};
  bool noCore = ::getrlimit(RLIMIT_CORE, &core) == 0;
  if (noCore) {
    core.rlim_cur = 0;
    noCore = ::setrlimit(RLIMIT_CORE, &core) == 0;
  }
  const bool notDumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
  return noCore && notDumpable;
}

}  // namespace platform
