// The Montgomery context: the constants of one modulus and the choice of kernels.
#include "bigint/LbMontgomery.h"

#include <algorithm>
#include <utility>

#include "bigint/LbMontKernels.h"
#include "bigint/TestSeams.h"
#include "platform/Assert.h"
#include "platform/CpuFeatures.h"

namespace bigint {

namespace {

bool gAdxAllowed = true;

// -m^-1 mod 2^128 for an odd m (low limbs m0, m1) by Newton's iteration: m0 * m0 = 1
// mod 8 makes m0 its own inverse to 3 bits, and each step inv * (2 - m * inv) doubles
// the bits that are right (3, 6, 12, 24, 48, 96 in one limb, then 128 in two).
dlimb MontInverse(limb m0, limb m1) {
  TOVEK_ASSERT((m0 & 1) == 1);
  limb inv = m0;
  for (int i = 0; i < 5; ++i) inv *= 2 - m0 * inv;
  const dlimb m = (dlimb)m1 << 64 | m0;
  dlimb inv2 = inv;
  inv2 *= 2 - m * inv2;
  return 0 - inv2;
}

const TMontOps* OpsFor(size_t n) {
#if defined(TOVEK_BIGINT_ADX)
  if (AdxUsable()) {
    if (const TMontOps* ops = AdxOps(n)) return ops;
  }
#endif
  return PortableOps(n);
}

}  // namespace

bool AdxUsable() {
#if defined(TOVEK_BIGINT_ADX)
  const platform::TCpuFeatures& cpu = platform::Cpu();
  return gAdxAllowed && cpu.bmi2 && cpu.adx;
#else
  return false;
#endif
}

TMontContext::TMontContext(const limb* m, size_t n) : FN(n), FData(9 * n + 4), FOps(OpsFor(n)) {
  TOVEK_ASSERT(n >= 1 && m[n - 1] != 0);
  TOVEK_ASSERT((m[0] & 1) == 1 && (n > 1 || m[0] > 1));
  std::copy(m, m + n, FData.begin());
  const dlimb minv = MontInverse(m[0], n > 1 ? m[1] : 0);
  FKernel[0] = TMontKernel{FData.data(), n, (limb)minv, FData.data() + 3 * n, (limb)(minv >> 64)};
  FKernel[1] = FKernel[0];
  FKernel[1].FS = FData.data() + 6 * n + 2;
  // R^2 mod m by division; R mod m follows from it when first asked for.
  TScratchLimbs work(2 * n + 1 + DivScratchSize(2 * n + 1, n));
  limb* big = work.data();
  std::fill(big, big + 2 * n, 0);
  big[2 * n] = 1;
  DivModInto(big, 2 * n + 1, m, n, nullptr, FData.data() + 2 * n, big + 2 * n + 1);
}

bool TMontContext::Below(const limb* x) const {
  return Cmp(x, FN, Modulus(), FN) < 0;
}

const limb* TMontContext::One() {
  // R mod m as the Montgomery reduction of R^2 mod m, made when first asked for.
  if (!FHaveOne) {
    FromMont(FData.data() + FN, R2());
    FHaveOne = true;
  }
  return FData.data() + FN;
}

void TMontContext::ToMont(limb* r, const limb* a) {
  TOVEK_ASSERT(Below(a));
  FOps->Mul(FKernel[0], r, a, R2());
}

void TMontContext::FromMont(limb* r, const limb* a) {
  limb* t = FKernel[0].FS;
  std::fill(t + FN, t + 2 * FN, 0);
  std::copy(a, a + FN, t);  // a may be r; t overlaps neither
  FOps->Reduce(FKernel[0], r, t);
}

void TMontContext::Mul(limb* r, const limb* a, const limb* b) {
  TOVEK_ASSERT(Below(a) && Below(b));
  FOps->Mul(FKernel[0], r, a, b);
}

void TMontContext::Sqr(limb* r, const limb* a) {
  TOVEK_ASSERT(Below(a));
  FOps->Sqr(FKernel[0], r, a);
}

void TMontContext::Pow(limb* r, const limb* a, const limb* e, size_t ebits) {
  TOVEK_ASSERT(Below(a));
  TOVEK_ASSERT(r + FN <= a || a + FN <= r);
  if (ebits == 0) {
    std::copy(One(), One() + FN, r);
    return;
  }
  FOps->Pow(FKernel[0], r, a, e, ebits);
}

void TMontContext::Pow2(limb* r1, const limb* a1, limb* r2, const limb* a2, const limb* e,
                        size_t ebits) {
  TOVEK_ASSERT(Below(a1) && Below(a2));
  if (ebits == 0) {
    std::copy(One(), One() + FN, r1);
    std::copy(One(), One() + FN, r2);
    return;
  }
  FOps->Pow2(FKernel, r1, a1, r2, a2, e, ebits);
}

}  // namespace bigint

template <>
bool bigint::TScopedAdxKernels::Exchange(bool allowed) {
  return std::exchange(bigint::gAdxAllowed, allowed);
}
