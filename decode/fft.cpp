// Complex and real inverse FFTs on a shared quarter-wave cosine table, and the table itself.
#include "decode/fft.h"

#include <bit>
#include <cmath>
#include <utility>

namespace {

// e^(i * pi/2 * k / quarter) for 0 <= k < 3 * quarter.
inline void Twiddle(const float* table, uint32_t quarter, uint32_t k, float& c, float& s) {
  if (k <= quarter) {
    c = table[k];
    s = table[quarter - k];
  } else if (k <= 2 * quarter) {
    c = -table[2 * quarter - k];
    s = table[k - quarter];
  } else {
    c = -table[k - 2 * quarter];
    s = -table[3 * quarter - k];
  }
}

void BitReversePermute(float* data, uint32_t size) {
  for (uint32_t i = 0, j = 0; i < size; ++i) {
    if (i < j) {
      std::swap(data[2 * i], data[2 * j]);
      std::swap(data[2 * i + 1], data[2 * j + 1]);
    }
    uint32_t bit = size >> 1;
    while (j & bit) {
      j ^= bit;
      bit >>= 1;
    }
    j |= bit;
  }
}

}  // namespace

void BuildQuarterCosines(float* table, uint32_t quarter) {
  const double unit = 1.5707963267948966 / quarter;
  // Sine of the complement for the upper half keeps small values accurate (table[quarter] = 0).
  for (uint32_t k = 0; k <= quarter; ++k)
    table[k] = static_cast<float>(2 * k <= quarter ? std::cos(unit * k) : std::sin(unit * (quarter - k)));
}

void InverseComplexFft(float* data, uint32_t size, const float* table, uint32_t quarter) {
  BitReversePermute(data, size);
  uint32_t len = 1;  // length of the transforms done so far
  if (std::countr_zero(size) % 2) {
    for (uint32_t b = 0; b < size; b += 2) {
      float* a = data + 2 * b;
      float r = a[2], i = a[3];
      a[2] = a[0] - r;
      a[3] = a[1] - i;
      a[0] += r;
      a[1] += i;
    }
    len = 2;
  }
  // Radix 4: two radix-2 stages at once. With u = e^(2 pi i j / 4 len) and the inputs
  // x0..x3 at distance len, t1 = u^2 x1, t2 = u x2, t3 = u^3 x3 give
  // (x0 + t1) + (t2 + t3), (x0 - t1) + i (t2 - t3), (x0 + t1) - (t2 + t3), (x0 - t1) - i (t2 - t3).
  for (; len < size; len *= 4) {
    const uint32_t step = quarter / len, span = 4 * len;
    for (uint32_t j = 0; j < len; ++j) {
      float u1r, u1i, u2r, u2i, u3r, u3i;
      Twiddle(table, quarter, j * step, u1r, u1i);
      Twiddle(table, quarter, 2 * j * step, u2r, u2i);
      Twiddle(table, quarter, 3 * j * step, u3r, u3i);
      for (uint32_t b = j; b < size; b += span) {
        float* p0 = data + 2 * b;
        float* p1 = p0 + 2 * len;
        float* p2 = p1 + 2 * len;
        float* p3 = p2 + 2 * len;
        float t1r = u2r * p1[0] - u2i * p1[1], t1i = u2r * p1[1] + u2i * p1[0];
        float t2r = u1r * p2[0] - u1i * p2[1], t2i = u1r * p2[1] + u1i * p2[0];
        float t3r = u3r * p3[0] - u3i * p3[1], t3i = u3r * p3[1] + u3i * p3[0];
        float ar = p0[0] + t1r, ai = p0[1] + t1i;
        float br = p0[0] - t1r, bi = p0[1] - t1i;
        float cr = t2r + t3r, ci = t2i + t3i;
        float dr = t2r - t3r, di = t2i - t3i;
        p0[0] = ar + cr;
        p0[1] = ai + ci;
        p1[0] = br - di;
        p1[1] = bi + dr;
        p2[0] = ar - cr;
        p2[1] = ai - ci;
        p3[0] = br + di;
        p3[1] = bi - dr;
      }
    }
  }
}

void InverseRealFft(float* d, uint32_t n, const float* table, uint32_t quarter) {
  // Fold the Hermitian spectrum Y_k = a_k - i b_k into the half-length complex spectrum
  // W_k = (Y_k + Y_(k+h)) + i (Y_k - Y_(k+h)) e^(2 pi i k / n), whose inverse transform is
  // z[m] = y[2m] + i y[2m+1].
  const uint32_t h = n / 2, step = 4 * quarter / n;
  float y0 = d[0], yh = d[1];
  d[0] = y0 + yh;
  d[1] = y0 - yh;
  d[h] = 2 * d[h];  // k = h/2: W = 2 conj(Y)
  d[h + 1] = 2 * d[h + 1];
  for (uint32_t k = 1; k < h / 2; ++k) {
    float* p = d + 2 * k;
    float* q = d + 2 * (h - k);
    float ar = p[0], ai = -p[1], br = q[0], bi = -q[1];
    float sr = ar + br, si = ai - bi;  // S = A + conj B
    float mr = ar - br, mi = ai + bi;  // A - conj B
    float wr, wi;
    Twiddle(table, quarter, k * step, wr, wi);
    float dr = mr * wr - mi * wi, di = mr * wi + mi * wr;
    p[0] = sr - di;  // W_k = S + i D
    p[1] = si + dr;
    q[0] = sr + di;  // W_(h-k) = conj S + i conj D
    q[1] = dr - si;
  }
  InverseComplexFft(d, h, table, quarter);
}
