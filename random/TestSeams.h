// The test seam of the random layer. Test-only, set only through its guard and only
// while no worker runs (see platform/TestSeams.h).
#pragma once

#include "platform/TestSeams.h"

// Whether generators made add bytes from the OS random source to their seed (the
// program: always). Without them DeriveSeed uses the register output alone, so that a
// fixed clock (TScopedClock) gives a fixed stream.
using TScopedOsEntropy = platform::TSeamGuard<struct OsEntropyTag, bool>;
template <>
bool TScopedOsEntropy::Exchange(bool use);
