#include "platform/OsRandom.h"

#include <sys/random.h>

#include <cerrno>

#include "platform/Exception.h"
#include "platform/SysError.h"

namespace platform {

void OsRandomBytes(void* buffer, size_t size) {
  auto* p = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    const ssize_t n = ::getrandom(p, size, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Exception(TErrorKind::Internal, u"getrandom: " + SysErrorMessage(errno));
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
}

}  // namespace platform
