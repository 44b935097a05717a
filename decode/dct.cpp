// The inverse DCT through a real inverse FFT of the twiddled coefficients.
#include "decode/dct.h"

#include "decode/fft.h"

void InverseDct(float* c, float* work, uint32_t n, const float* table) {
  // V_k = e^(i pi k / 2n) (c_k - i c_(n-k)) is the spectrum of v, the even samples followed
  // by the odd samples in reverse; 2 * output = sum_k V_k e^(2 pi i k m / n).
  // Packed for InverseRealFft as a_k = Re V_k, b_k = -Im V_k.
  const uint32_t h = n / 2;
  work[0] = 2 * c[0];
  work[1] = 2 * table[h] * c[h];  // sqrt(2) c_(n/2)
  for (uint32_t k = 1; k < h; ++k) {
    float cs = table[k], sn = table[n - k];
    float x = c[k], y = c[n - k];
    work[2 * k] = cs * x + sn * y;
    work[2 * k + 1] = cs * y - sn * x;
  }
  InverseRealFft(work, n, table, n);
  for (uint32_t m = 0; m < h; ++m) {
    c[2 * m] = work[m];
    c[2 * m + 1] = work[n - 1 - m];
  }
}
