// Smoothing kernels: one pixel at a time, carrying the left pixel. Each source pixel C fills
// its 2x2 block with blend(L, U), blend(C, U) / blend(C, L), and C itself (or blend(C, C)).
// Left of the first column and above the first row the pixel itself stands in.
#include <cstring>

#include "display/converter_kernels.h"

namespace {

inline void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

}  // namespace

void SmoothKernel8(const PixelConverter* c, uint8_t* out, ptrdiff_t outPitch, const uint8_t* in, ptrdiff_t inPitch,
                   int32_t width, int32_t height) {
  const uint8_t* blend = static_cast<const uint8_t*>(c->blend);
  for (int32_t y = 0; y < height; ++y, out += 2 * outPitch, in += inPitch) {
    const uint8_t* up = y == 0 ? in : in - inPitch;
    uint8_t* lower = out + outPitch;
    uint32_t left = in[0];
    for (int32_t x = 0; x < width; ++x) {
      uint32_t centre = in[x], above = up[x];
      out[2 * x] = blend[left * 256 + above];
      out[2 * x + 1] = blend[centre * 256 + above];
      lower[2 * x] = blend[centre * 256 + left];
      lower[2 * x + 1] = static_cast<uint8_t>(centre);
      left = centre;
    }
  }
}

void SmoothKernel16(const PixelConverter* c, uint8_t* out, ptrdiff_t outPitch, const uint8_t* in, ptrdiff_t inPitch,
                    int32_t width, int32_t height) {
  const uint16_t* blend = static_cast<const uint16_t*>(c->blend);
  for (int32_t y = 0; y < height; ++y, out += 2 * outPitch, in += inPitch) {
    const uint8_t* up = y == 0 ? in : in - inPitch;
    uint8_t* lower = out + outPitch;
    uint32_t left = in[0];
    for (int32_t x = 0; x < width; ++x) {
      uint32_t centre = in[x], above = up[x];
      Store16(out + 4 * x, blend[left * 256 + above]);
      Store16(out + 4 * x + 2, blend[centre * 256 + above]);
      Store16(lower + 4 * x, blend[centre * 256 + left]);
      Store16(lower + 4 * x + 2, blend[centre * 257]);
      left = centre;
    }
  }
}
