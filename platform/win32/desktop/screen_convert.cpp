// Rows of screen pixels of any depth as 0x00RRGGBB words.
#include "platform/win32/desktop/screen_convert.h"

#include <cstring>

#include "platform/win32/desktop/screen_pixels.h"

namespace {

// Repeats the top bits in the freed low bits so full intensity stays full: 31 gives 248 | 7 = 255,
// where a bare shift would stop at 248.
uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }
uint32_t Expand6(uint32_t v) { return (v << 2) | (v >> 4); }

}  // namespace

// Nothing is clipped here, so x to x + n - 1 must lie inside row y.
void ScreenRowToXrgb(const VirtualScreen& s, int32_t x, int32_t y, int32_t n, uint32_t* out) {
  const uint8_t* p = ScreenAddress(s, x, y);
  switch (s.depth) {
    case 8: {
      // Built anew on each call, so a palette change shows in the next row converted.
      uint32_t lut[256];
      for (int i = 0; i < 256; ++i)
        lut[i] = (static_cast<uint32_t>(s.systemPalette[i].peRed) << 16) |
                 (static_cast<uint32_t>(s.systemPalette[i].peGreen) << 8) | s.systemPalette[i].peBlue;
      for (int32_t i = 0; i < n; ++i) out[i] = lut[p[i]];
      break;
    }
    case 15:
    case 16: {
      const bool is565 = s.depth == 16;
      for (int32_t i = 0; i < n; ++i) {
        uint16_t v;
        // Copied bytewise because p need not be aligned for a 16-bit read.
        std::memcpy(&v, p + 2 * i, 2);
        const uint32_t r = is565 ? Expand5(v >> 11) : Expand5((v >> 10) & 31);
        const uint32_t g = is565 ? Expand6((v >> 5) & 63) : Expand5((v >> 5) & 31);
        out[i] = (r << 16) | (g << 8) | Expand5(v & 31);
      }
      break;
    }
    case 24:
      for (int32_t i = 0; i < n; ++i)
        out[i] = static_cast<uint32_t>(p[3 * i]) | (static_cast<uint32_t>(p[3 * i + 1]) << 8) |
                 (static_cast<uint32_t>(p[3 * i + 2]) << 16);
      break;
    default:
      std::memcpy(out, p, static_cast<size_t>(n) * 4);
      // The top byte of a 32-bit pixel may hold anything, and callers are promised zero there.
      for (int32_t i = 0; i < n; ++i) out[i] &= 0xFFFFFFu;
      break;
  }
}
