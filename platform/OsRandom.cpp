#include "platform/OsRandom.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace platform {

void OsRandomBytes(void* buffer, size_t size) {
  auto* p = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    const ssize_t n = ::getrandom(p, size, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("getrandom failed");
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
}

uint32_t RandomBelow(uint32_t range) {
  // Values at or above the largest multiple of range are drawn again.
  const uint32_t limit = UINT32_MAX - UINT32_MAX % range;
  uint32_t v;
  do {
    OsRandomBytes(&v, sizeof v);
  } while (v >= limit);
  return v % range;
}

}  // namespace platform
