// The test seams of the cipher layer. Test-only, set only through their guards and
// only while no worker runs (see platform/TestSeams.h): make and end a guard between
// transformations, never during one.
#pragma once

#include <cstddef>

#include "platform/TestSeams.h"

// How many threads block work uses: exactly that many, at most one per block (1 runs
// everything on the calling thread); 0 is the program's own choice (BlockThreads in
// LbBlockThreads.h). For tests and benchmarks.
using TScopedBlockThreads = platform::TSeamGuard<struct BlockThreadsTag, unsigned>;
template <>
unsigned TScopedBlockThreads::Exchange(unsigned count);

// How many cipher blocks are read and decrypted at a time (0: the program's 4096), so
// that tests reach the batch boundaries with small inputs.
using TScopedDecryptBatch = platform::TSeamGuard<struct DecryptBatchTag, size_t>;
template <>
size_t TScopedDecryptBatch::Exchange(size_t blocks);
