// Reading a channel's quantised coefficients band by band, and the coded floats and steps.
#include "decode/transform_coefficients.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "decode/transform_bands.h"

namespace {

constexpr float kQuantiserConstant = 0.0664f;
static_assert(std::bit_cast<uint32_t>(kQuantiserConstant) == 0x3D87FCB9);

// count coefficients of `width` bits, each followed by a sign bit when it is not 0.
void ReadCodedValues(TransformBits& bits, uint32_t width, float q, float* c, uint32_t count) {
  const uint32_t mask = (1u << width) - 1;
  for (uint32_t i = 0; i < count; ++i) {
    if (bits.count < 16) LoadTransformWord(bits);
    uint32_t raw = static_cast<uint32_t>(bits.buffer);
    uint32_t v = raw & mask;
    uint32_t hasSign = v != 0;
    uint32_t sign = (raw >> width) & hasSign;
    bits.buffer >>= width + hasSign;
    bits.count -= width + hasSign;
    c[i] = std::bit_cast<float>(std::bit_cast<uint32_t>(static_cast<float>(v) * q) ^ sign << 31);
  }
}

}  // namespace

float DecodeCodedFloat(uint32_t bits) {
  int exponent = static_cast<int>(bits & 31);
  float value = std::ldexp(static_cast<float>((bits >> 5) & 0x7FFFFF), exponent - 23);
  return (bits >> 28) & 1 ? -value : value;
}

float QuantiserStep(uint32_t q) {
  return static_cast<float>(std::pow(10.0, static_cast<double>(kQuantiserConstant) * q));
}

void ReadTransformChannel(TransformBits& bits, const uint32_t* bandStarts, uint32_t bandCount, uint32_t n, float* c) {
  c[0] = DecodeCodedFloat(ReadTransformBits(bits, 29));
  c[1] = DecodeCodedFloat(ReadTransformBits(bits, 29));
  float step[TransformMaxBands];
  for (uint32_t k = 0; k < bandCount; ++k) step[k] = QuantiserStep(ReadTransformBits(bits, 8));

  // bandStarts[bandCount] is n / 2, so k never passes bandCount and only bands below it are
  // ever entered.
  uint32_t k = 0;
  uint32_t nextBand = 2 * bandStarts[0];
  float q = 0.0f;
  for (uint32_t i = 2; i < n;) {
    uint32_t j = i + 8 * (ReadTransformBits(bits, 1) ? TransformRunLengths[ReadTransformBits(bits, 4)] : 1);
    if (j > n) j = n;
    uint32_t width = ReadTransformBits(bits, 4);
    if (width == 0) {
      std::memset(c + i, 0, (j - i) * sizeof(float));
      while (j > nextBand) {
        q = step[k++];
        nextBand = 2 * bandStarts[k];
      }
    } else {
      while (i < j) {
        // One band switch at most per coefficient, as the band starts may repeat.
        if (i == nextBand) {
          q = step[k++];
          nextBand = 2 * bandStarts[k];
        }
        uint32_t stop = nextBand > i && nextBand < j ? nextBand : j;
        ReadCodedValues(bits, width, q, c + i, stop - i);
        i = stop;
      }
    }
    i = j;
  }
}
