#pragma once
// The read-ahead ring's size and when to preload instead.
#include <cstdint>

// Size of the read-ahead ring for a wanted bufferSize (-1: automatic from the busiest
// second, at most a quarter of the video, at least 12288), rounded up to 4096, at least 8192.
uint32_t ChooseRingSize(int32_t bufferSize, uint32_t peakSecondBytes, uint32_t total, uint32_t frameTime);
// A ring that would hold four fifths of the video or more: read it whole instead.
bool PreloadInstead(uint32_t ringSize, uint32_t total);
