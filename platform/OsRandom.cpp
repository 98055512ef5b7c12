#include "platform/OsRandom.h"

namespace platform {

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
