// The system call behind Wipe: glibc's explicit_bzero, whose stores the compiler may
// not remove.
#include "platform/Wipe.h"

#include <string.h>

namespace platform {

void Wipe(void* p, size_t size) noexcept {
  if (p != nullptr && size != 0) ::explicit_bzero(p, size);
}

}  // namespace platform
