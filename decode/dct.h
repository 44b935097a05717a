#pragma once
// The inverse DCT of the transform codec.
#include <cstdint>

// Fast inverse DCT on InverseRealFft: c[0..n-1] becomes
// 2 * sum_j c[j] cos(pi j (t + 1/2) / n) for t = 0..n-1 (c[0] with weight 1), in place.
// work holds n floats; the cosine table has quarter = n (see fft.h).
void InverseDct(float* c, float* work, uint32_t n, const float* table);
