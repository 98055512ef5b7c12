// The table of the portable Montgomery kernels by limb count.
#include "bigint/LbMontKernels.h"

namespace lbint {

const MontOps* PortableOps(size_t n) {
  if (const MontOps* ops = FixedOps<FixedMont>(n)) return ops;
  return &OpsOf<GenericMont>::kOps;
}

}  // namespace lbint
