// The system call behind Wipe on Windows: SecureZeroMemory, whose stores the
// compiler may not remove.
#include "platform/Wipe.h"

#include "platform/win32/Windows.h"

namespace platform {

void Wipe(void* p, size_t size) noexcept {
  if (p != nullptr && size != 0) ::SecureZeroMemory(p, size);
}

}  // namespace platform
