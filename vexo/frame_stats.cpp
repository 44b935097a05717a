// Frame-size statistics over a one-second window.
#include "vexo/frame_stats.h"

#include <algorithm>

// Rounds down but never below one frame: a frameTime of 6667 gives 14.
uint32_t OneSecondWindow(uint32_t frameTime) {
  if (frameTime == 0) return 100000;
  return std::max<uint32_t>(1, 100000 / frameTime);
}

// Masks the two low flag bits off each size, then slides a window over the table, adding the entry
// that comes in and subtracting the one that leaves.
FrameStatistics MeasureFrames(const uint32_t* frameSizes, uint32_t count, uint32_t window) {
  FrameStatistics s{};
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t length = frameSizes[k] & ~3u;
    s.total += length;
    s.largestFrame = std::max(s.largestFrame, length);
  }
  s.averageFrameSize = s.total / count;
  if (count <= window) {
    s.peakSecondBytes = s.total;
    s.peakSecondFrame = 1;
    return s;
  }
  uint32_t sum = 0;
  for (uint32_t k = 1; k <= window; ++k) sum += frameSizes[k] & ~3u;
  s.peakSecondBytes = sum;
  s.peakSecondFrame = 2;
  for (uint32_t start = 2; start + window <= count; ++start) {
    sum += (frameSizes[start + window - 1] & ~3u) - (frameSizes[start - 1] & ~3u);
    // A strict comparison keeps the earliest of equal windows; start is 0-based, hence the + 1.
    if (sum > s.peakSecondBytes) {
      s.peakSecondBytes = sum;
      s.peakSecondFrame = start + 1;
    }
  }
  return s;
}
