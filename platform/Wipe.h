// Zero-filling of memory that held secrets, in a way the compiler keeps.
#pragma once

#include <cstddef>

namespace platform {

// Sets `n` bytes at `p` to zero; the stores survive optimisation even when the
// memory is never read again. Null `p` or zero `n` does nothing.
void SecureWipe(void* p, size_t n);

}  // namespace platform
