// The test seam of the big-integer layer. Test-only, set only through its guard and
// only while no worker runs (see platform/TestSeams.h).
#pragma once

#include "platform/TestSeams.h"

namespace bigint {

// Whether the Montgomery contexts made and the products computed may use the MULX and
// ADX kernels where the processor has them (the program: always). With false they use
// the portable kernels, so that tests reach both on one machine.
using TScopedAdxKernels = platform::TSeamGuard<struct AdxKernelsTag, bool>;

}  // namespace bigint

template <>
bool bigint::TScopedAdxKernels::Exchange(bool allowed);
