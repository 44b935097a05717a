#pragma once
// PCM samples to and from the float frames the mixer works in (full scale = 1.0).
#include <cstdint>

// frames frames of 8-bit unsigned or 16-bit signed little-endian PCM, mono or stereo,
// scaled by the two gains into left and right. Mono goes to both sides.
void DecodePcm(const uint8_t* src, uint32_t frames, uint32_t bits, uint32_t channels, float gainLeft, float gainRight,
               float* left, float* right);

// Interleaved 16-bit stereo, rounded to nearest and clipped.
void EncodePcm16(const float* left, const float* right, uint32_t frames, int16_t* out);
