#include "platform/CpuFeatures.h"

#if defined(__x86_64__) || defined(_M_X64)
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#else
#include <cpuid.h>
#endif
#endif

namespace platform {

namespace {

TCpuFeatures Read() {
  TCpuFeatures f;
#if defined(__x86_64__) || defined(_M_X64)
  unsigned b = 0;
#if defined(_MSC_VER) && !defined(__clang__)
  int regs[4] = {};
  __cpuid(regs, 0);
  if (regs[0] < 7) return f;
  __cpuidex(regs, 7, 0);
  b = static_cast<unsigned>(regs[1]);
#else
  unsigned a = 0, c = 0, d = 0;
  // Leaf 7 sub-leaf 0, where the processor has it (the call checks the highest leaf).
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return f;
#endif
  f.bmi2 = (b & (1u << 8)) != 0;
  f.adx = (b & (1u << 19)) != 0;
#endif
  return f;
}

}  // namespace

const TCpuFeatures& Cpu() {
  static const TCpuFeatures features = Read();
  return features;
}

}  // namespace platform
