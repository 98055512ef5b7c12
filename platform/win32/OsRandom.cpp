#include "platform/OsRandom.h"

#include "platform/Exception.h"
#include "platform/win32/Windows.h"
// After <windows.h>, which it needs.
#include <bcrypt.h>

namespace platform {

void OsRandomBytes(void* buffer, size_t size) {
  auto* p = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    const ULONG n = size > 0x10000000 ? 0x10000000 : static_cast<ULONG>(size);
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, p, n, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
      throw Exception(TErrorKind::Internal, "BCryptGenRandom failed");
    }
    p += n;
    size -= n;
  }
}

}  // namespace platform
