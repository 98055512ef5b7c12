// The operating system's random source, and the runtime's general-purpose random
// numbers built on it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Fills `size` bytes from the system (getrandom, BCryptGenRandom); never fails short.
void OsRandomBytes(void* buffer, size_t size);

// A uniform value in 0 .. range-1 (range > 0), by rejection sampling.
uint32_t RandomBelow(uint32_t range);

}  // namespace platform
