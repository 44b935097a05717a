#pragma once
// The DPCM encoder: one chunk's sample frames as tree-coded differences.

#include <cstddef>
#include <cstdint>
#include <vector>

// Codes sample frames (interleaved 16-bit values; 8-bit tracks take the top byte plus
// 128) as a DPCM payload: present, stereo and 16-bit bits, the per-chunk ByteTrees, the
// first frame and the tree-coded differences. Appends whole 32-bit words to out.
void EncodeDpcm(const int16_t* samples, size_t frames, int channels, int bits, std::vector<uint8_t>* out);
