// Windows: there is no switch for core files. What comes nearest is the error mode:
// a crash then shows no dialog and Windows Error Reporting writes no report or dump
// of the process memory on its own (one that an administrator configured through
// LocalDumps still does), and no critical-error box waits for a missing medium.
// Reading the memory of another process of the same user stays possible on
// Windows; nothing here can refuse it.
#include "platform/Hardening.h"

#include "platform/win32/Windows.h"

namespace platform {

bool HardenProcess() noexcept {
  const UINT wanted = SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX;
  ::SetErrorMode(::GetErrorMode() | wanted);
  return (::GetErrorMode() & wanted) == wanted;
}

}  // namespace platform
