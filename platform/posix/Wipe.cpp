#include "platform/Wipe.h"

#include <string.h>

namespace platform {

void SecureWipe(void* p, size_t n) {
  if (p != nullptr && n != 0) ::explicit_bzero(p, n);
}

}  // namespace platform
