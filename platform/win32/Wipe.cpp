#include "platform/Wipe.h"

#include "platform/win32/Windows.h"

namespace platform {

void SecureWipe(void* p, size_t n) {
  if (p != nullptr && n != 0) ::SecureZeroMemory(p, n);
}

}  // namespace platform
