// The table of the portable Montgomery kernels by limb count.
#include "bigint/LbMontKernels.h"

namespace bigint {

const TMontOps* PortableOps(size_t n) {
  if (const TMontOps* ops = FixedOps<TFixedMont>(n)) return ops;
  return &TOpsOf<TGenericMont>::kOps;
}

}  // namespace bigint
