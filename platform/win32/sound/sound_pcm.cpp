// 8 and 16-bit PCM to float frames and float frames to 16-bit PCM.
#include "platform/win32/sound/sound_pcm.h"

#include <cmath>

namespace {

// Converts between integer PCM and floats with full scale at 1.0. DecodePcm picks one loop by
// sample width and channel count, applying the gains as it goes; EncodePcm16 goes back, limiting
// what lies beyond full scale.
inline float Sample16(const uint8_t* p) {
  // The int16_t cast restores the sign: 0x8000 becomes -32768, hence -1.0.
  return static_cast<float>(static_cast<int16_t>(p[0] | (p[1] << 8))) * (1.0f / 32768.0f);
}

// Unsigned 8-bit silence is 128: 0 gives -1.0, 255 gives 0.9921875.
inline float Sample8(uint8_t b) { return static_cast<float>(static_cast<int>(b) - 128) * (1.0f / 128.0f); }

inline int16_t ToPcm16(float v) {
  float s = v * 32768.0f;
  // Clipping precedes the conversion because 1.0 scales to 32768, which int16_t cannot hold.
  if (s >= 32767.0f) return 32767;
  if (s <= -32768.0f) return -32768;
  return static_cast<int16_t>(std::lrintf(s));
}

}  // namespace

void DecodePcm(const uint8_t* src, uint32_t frames, uint32_t bits, uint32_t channels, float gainLeft, float gainRight,
               float* left, float* right) {
  if (bits == 16 && channels == 2) {
    for (uint32_t i = 0; i < frames; ++i, src += 4) {
      left[i] = Sample16(src) * gainLeft;
      right[i] = Sample16(src + 2) * gainRight;
    }
  } else if (bits == 16) {
    for (uint32_t i = 0; i < frames; ++i, src += 2) {
      float v = Sample16(src);
      left[i] = v * gainLeft;
      right[i] = v * gainRight;
    }
  } else if (channels == 2) {
    for (uint32_t i = 0; i < frames; ++i, src += 2) {
      left[i] = Sample8(src[0]) * gainLeft;
      right[i] = Sample8(src[1]) * gainRight;
    }
  } else {
    for (uint32_t i = 0; i < frames; ++i) {
      float v = Sample8(src[i]);
      left[i] = v * gainLeft;
      right[i] = v * gainRight;
    }
  }
}

void EncodePcm16(const float* left, const float* right, uint32_t frames, int16_t* out) {
  for (uint32_t i = 0; i < frames; ++i) {
    out[2 * i] = ToPcm16(left[i]);
    out[2 * i + 1] = ToPcm16(right[i]);
  }
}
