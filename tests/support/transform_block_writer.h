#pragma once
// Writes transform-codec blocks for tests, and decodes their coefficients the slow way.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "decode/transform_coefficients.h"
#include "tests/support/bit_writer.h"

// 29-bit coded float m * 2^(e - 23), negative when sign is set.
inline uint32_t CodedFloatBits(uint32_t e, uint32_t m, bool negative = false) {
  return e | m << 5 | (negative ? 1u << 28 : 0);
}

// An integer-valued coded float (|v| < 2^23).
inline uint32_t CodedInteger(int32_t v) { return CodedFloatBits(23, std::abs(v), v < 0); }

struct TransformChannelCode {
  uint32_t c0Bits = 0, c1Bits = 0;
  std::vector<uint8_t> quantisers;  // one per band
  std::vector<int32_t> values;      // quantised coefficients 2..N-1 (|v| <= 32767)
};

inline uint32_t BitWidth(uint32_t v) {
  uint32_t w = 0;
  while (v >> w) ++w;
  return w;
}

// Runs of 8 coefficients (width 0 when all are 0) and long zero runs of 512 where they fit.
inline void WriteTransformChannel(BitWriter& w, const TransformChannelCode& code, uint32_t n) {
  w.Put(code.c0Bits, 29);
  w.Put(code.c1Bits, 29);
  for (uint8_t q : code.quantisers) w.Put(q, 8);
  auto value = [&](uint32_t i) { return i - 2 < code.values.size() ? code.values[i - 2] : 0; };
  for (uint32_t i = 2; i < n;) {
    bool zeros = true;
    for (uint32_t k = i; k < i + 512 && k < n; ++k) zeros = zeros && value(k) == 0;
    if (zeros && i + 512 <= n) {
      w.Put(1, 1);
      w.Put(15, 4);  // 64 * 8 coefficients
      w.Put(0, 4);
      i += 512;
      continue;
    }
    uint32_t j = i + 8 < n ? i + 8 : n, width = 0;
    for (uint32_t k = i; k < j; ++k) width = std::max(width, BitWidth(std::abs(value(k))));
    w.Put(0, 1);
    w.Put(width, 4);
    if (width)
      for (uint32_t k = i; k < j; ++k) {
        w.Put(std::abs(value(k)), width);
        if (value(k)) w.Put(value(k) < 0, 1);
      }
    i = j;
  }
}

inline std::vector<uint8_t> TransformBlock(bool dct, const std::vector<TransformChannelCode>& channels, uint32_t n) {
  BitWriter w;
  if (dct) w.Put(3, 2);
  for (const TransformChannelCode& c : channels) WriteTransformChannel(w, c, n);
  return w.Finish(4);
}

// Coefficients as the decoder should read them: each value times the step of its band.
inline std::vector<float> ExpectedCoefficients(const TransformChannelCode& code, const uint32_t* bandStarts,
                                               uint32_t n) {
  std::vector<float> c(n, 0.0f);
  c[0] = DecodeCodedFloat(code.c0Bits);
  c[1] = DecodeCodedFloat(code.c1Bits);
  uint32_t band = 0;
  for (uint32_t i = 2; i < n; ++i) {
    while (band + 1 < code.quantisers.size() && 2 * bandStarts[band + 1] <= i) ++band;
    int32_t v = i - 2 < code.values.size() ? code.values[i - 2] : 0;
    c[i] = static_cast<float>(std::abs(v)) * QuantiserStep(code.quantisers[band]);
    if (v < 0) c[i] = -c[i];
  }
  return c;
}

// The transforms by their definitions, in double precision.
inline std::vector<double> SlowInverseDct(const std::vector<float>& c) {
  const size_t n = c.size();
  std::vector<double> cosines(4 * n);
  for (size_t k = 0; k < 4 * n; ++k) cosines[k] = std::cos(M_PI * k / (2.0 * n));
  std::vector<double> x(n, 0.0);
  for (size_t t = 0; t < n; ++t)
    for (size_t j = 0; j < n; ++j) x[t] += c[j] * cosines[j * (2 * t + 1) % (4 * n)];
  return x;
}

inline std::vector<double> SlowInverseRealDft(const std::vector<float>& c) {
  const size_t n = c.size();
  std::vector<double> cosines(n), sines(n);
  for (size_t k = 0; k < n; ++k) {
    cosines[k] = std::cos(2 * M_PI * k / n);
    sines[k] = std::sin(2 * M_PI * k / n);
  }
  std::vector<double> x(n);
  for (size_t t = 0; t < n; ++t) {
    double s = c[0] / 2.0 + (t % 2 ? -c[1] : c[1]) / 2.0;
    for (size_t j = 1; j < n / 2; ++j) s += c[2 * j] * cosines[j * t % n] + c[2 * j + 1] * sines[j * t % n];
    x[t] = s;
  }
  return x;
}

inline int SlowSample(double x, float scale) {
  double s = std::nearbyint(x * scale);
  return s > 32767 ? 32767 : s < -32768 ? -32768 : static_cast<int>(s);
}
