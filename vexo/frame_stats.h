#pragma once
// Frame-size statistics of a video: the busiest second and its frames.
#include <cstdint>

struct FrameStatistics {
  uint32_t total;  // sum of all stored frame lengths
  uint32_t largestFrame;
  uint32_t averageFrameSize;
  uint32_t peakSecondBytes;
  uint32_t peakSecondFrame;  // 1-based
};

// Frames in the one-second window of a frame time (10-microsecond units, 0 unpaced).
uint32_t OneSecondWindow(uint32_t frameTime);

// Statistics over the frame size table (count >= 1 entries, flag bits ignored; their
// total must fit in 32 bits). The busiest window of `window` consecutive frames starts at
// frame 1 or later; with count <= window it is the whole video.
FrameStatistics MeasureFrames(const uint32_t* frameSizes, uint32_t count, uint32_t window);
