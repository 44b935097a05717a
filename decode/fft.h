#pragma once
// Inverse FFTs of the transform codec, sharing one cosine table.
#include <cfloat>
#include <cstdint>

// Every build gives the same samples only if each operation rounds to single precision (x87
// floating point keeps wider intermediates: 32-bit x86 builds need -mfpmath=sse).
static_assert(FLT_EVAL_METHOD == 0, "single-precision arithmetic must round each operation");

// Single-precision fast Fourier transforms on one shared quarter-wave cosine table:
// table[k] = cos(pi/2 * k / quarter) for k = 0..quarter (quarter + 1 floats). The whole
// circle is 4 * quarter table steps; every angle a transform needs must be a whole step.

void BuildQuarterCosines(float* table, uint32_t quarter);

// In place, unscaled, positive exponent: z[m] = sum_k Z[k] e^(+2 pi i k m / size).
// data holds size interleaved (re, im) pairs; size is a power of two dividing 4 * quarter.
void InverseComplexFft(float* data, uint32_t size, const float* table, uint32_t quarter);

// In place, n reals (n a power of two >= 4, n dividing 4 * quarter). Input packed as
// d[0] = a0, d[1] = a(n/2), d[2k] = a_k, d[2k+1] = b_k for 0 < k < n/2; output
// y[t] = a0 + a(n/2) (-1)^t + 2 sum_k (a_k cos(2 pi k t / n) + b_k sin(2 pi k t / n)).
void InverseRealFft(float* data, uint32_t n, const float* table, uint32_t quarter);
