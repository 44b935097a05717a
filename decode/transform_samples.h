#pragma once
// Rounding transform output to 16-bit samples, and the crossfade between blocks.
#include <cstdint>

// x * scale as an exact product, rounded to nearest with ties to even, clamped to 16 bits.
inline int16_t RoundSample(float x, float scale) {
  double s = static_cast<double>(x) * static_cast<double>(scale);
  if (s >= 32767.0) return 32767;
  if (!(s > -32768.0)) return -32768;
  // Adding 1.5 * 2^52 leaves no fraction bits; the default rounding mode breaks ties to even.
  constexpr double kShift = 6755399441055744.0;
  return static_cast<int16_t>((s + kShift) - kShift);
}

// out[i] = floor((tail[i] (m - i) + out[i] i) / m) for i < m; m is a power of two.
void CrossfadeBlock(int16_t* out, const int16_t* tail, uint32_t m);
