// Choosing the read-ahead ring's size, or preloading the whole file instead.
#include "vexo/buffering.h"

#include <algorithm>

uint32_t ChooseRingSize(int32_t bufferSize, uint32_t peakSecondBytes, uint32_t total, uint32_t frameTime) {
  uint64_t b = uint32_t(bufferSize);
  if (bufferSize == -1) {
    b = frameTime ? peakSecondBytes : 12288;
    b = std::min<uint64_t>(b, total / 4);
    b = std::max<uint64_t>(b, 12288);
  }
  b = (b + 4095) & ~uint64_t(4095);
  b = std::max<uint64_t>(b, 8192);
  // Larger than any video can need: the preload decision takes over.
  return uint32_t(std::min<uint64_t>(b, 0xFFFFE000u));
}

bool PreloadInstead(uint32_t ringSize, uint32_t total) { return uint64_t(total) * 4 / 5 <= ringSize; }
