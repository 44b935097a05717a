// Detecting the vector unit once, and switching its use off and on.
#include "platform/cpu_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

// Runs a replaceable processor probe once, keeps its answer as bits in one shared word, and
// derives from that word whether the vector or the plain kernels run.
uint32_t CpuFeatureBits = 0;
int MmxLevel = 0;
CpuProbeFn CpuFeatureProbe = ProbeCpuVectorUnit;

namespace {
constexpr uint32_t kPresent = 1;
constexpr uint32_t kDetected = 2;
constexpr uint32_t kDisabled = 4;
}  // namespace

bool ProbeCpuVectorUnit() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  return (edx & (1u << 26)) != 0;  // SSE2
#else
  return false;
#endif
}

int DetectMmx() {
  if (!(CpuFeatureBits & kDetected)) {
    CpuFeatureBits |= kDetected;
    if (CpuFeatureProbe && CpuFeatureProbe()) CpuFeatureBits |= kPresent;
  }
  // The equality also requires the disabled bit to be clear: 2 | 1 = 3 gives level 2, while 7
  // gives 1. The present bit survives disabling, so enabling again needs no new probe.
  MmxLevel = CpuFeatureBits == (kDetected | kPresent) ? 2 : 1;
  return MmxLevel;
}

int SetMmxUse(int mode) {
  if (mode == 0) CpuFeatureBits |= kDisabled;
  if (mode == 1) CpuFeatureBits &= ~kDisabled;
  return DetectMmx() == 2 ? 1 : 0;
}
