#pragma once
// The built-in closing animation: a complete Vexo video (208x200, 25 frames, 71 ms per
// frame) held in the executable's static data and opened from memory.
#include <cstdint>

extern const unsigned char closingVideo[];
extern const uint32_t closingVideoSize;
