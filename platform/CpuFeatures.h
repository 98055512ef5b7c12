// What the processor offers beyond its base instruction set, read once with CPUID.
// Independent of the operating system; on processors other than x86-64 every
// feature reads as absent.
#pragma once

namespace platform {

struct TCpuFeatures {
  bool bmi2 = false;  // MULX
  bool adx = false;   // ADCX, ADOX
};

// The features of the processor the program runs on (read at the first call).
const TCpuFeatures& Cpu();

}  // namespace platform
