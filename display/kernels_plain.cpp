// Plain kernels: four source pixels per step, then a remainder loop.
#include <cstring>

#include "display/converter_kernels.h"

namespace {

// Turns rows of 8-bit pixels into 8-bit or 16-bit output, at the same size or doubled. Each kernel
// walks the rows and either converts them itself or calls a row helper; both take four pixels per
// step and finish the last few singly. The 16-bit kernels fetch colours from the converter's
// lookup16, while the 8-bit ones ignore the converter. Width and height count source pixels, and
// pitches are signed byte distances.
inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
// Copying through memcpy lets the output start at any address, aligned or not.
inline void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline void Store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// Four source bytes -> eight bytes, each source byte twice (little-endian order).
inline uint64_t DoubleBytes(uint32_t four) {
  uint64_t out = 0;
  for (int i = 0; i < 4; ++i) {
    uint64_t b = (four >> (8 * i)) & 0xFF;
    // Multiplying by 0x0101 repeats the byte, and the shift gives each pair its own 16 bits:
    // 0x44332211 becomes 0x4444333322221111.
    out |= (b * 0x0101) << (16 * i);
  }
  return out;
}

// Writes the doubled row at out and, when Both, again at out + outPitch.
template <bool Both>
inline void DoubleRow8(uint8_t* out, ptrdiff_t outPitch, const uint8_t* in, int32_t width) {
  int32_t x = 0;
  // A width of 7 takes one step of four and leaves pixels 4, 5 and 6 to the loop below, so nothing
  // beyond the row is read or written.
  for (; x + 4 <= width; x += 4) {
    uint64_t eight = DoubleBytes(Load32(in + x));
    Store64(out + 2 * x, eight);
    if (Both) Store64(out + outPitch + 2 * x, eight);
  }
  for (; x < width; ++x) {
    out[2 * x] = out[2 * x + 1] = in[x];
    if (Both) out[outPitch + 2 * x] = out[outPitch + 2 * x + 1] = in[x];
  }
}

// lookup16 of one pixel, twice: the two output pixels of a doubled source pixel.
inline uint32_t DoublePixel(const uint16_t* lookup, uint8_t s) {
  uint32_t p = lookup[s];
  // Both halves are equal, so 0x1234 gives 0x12341234 and the order of the two pixels does not
  // matter.
  return p | (p << 16);
}

template <bool Both>
inline void DoubleRow16(uint8_t* out, ptrdiff_t outPitch, const uint16_t* lookup, const uint8_t* in, int32_t width) {
  int32_t x = 0;
  for (; x + 4 <= width; x += 4) {
    uint32_t four = Load32(in + x);
    for (int i = 0; i < 4; ++i) {
      uint32_t two = DoublePixel(lookup, (four >> (8 * i)) & 0xFF);
      // One source pixel fills four output bytes, so pixel x + i starts at 4 * (x + i). The shift
      // relies on Load32 placing the first source byte lowest.
      Store32(out + 4 * (x + i), two);
      if (Both) Store32(out + outPitch + 4 * (x + i), two);
    }
  }
  for (; x < width; ++x) {
    uint32_t two = DoublePixel(lookup, in[x]);
    Store32(out + 4 * x, two);
    if (Both) Store32(out + outPitch + 4 * x, two);
  }
}

}  // namespace

void CopyKernel8(const PixelConverter*, uint8_t* out, ptrdiff_t outPitch, const uint8_t* in, ptrdiff_t inPitch,
                 int32_t width, int32_t height) {
  for (int32_t y = 0; y < height; ++y, out += outPitch, in += inPitch) {
    int32_t x = 0;
    for (; x + 4 <= width; x += 4) Store32(out + x, Load32(in + x));
    for (; x < width; ++x) out[x] = in[x];
  }
}

void DoubleKernel8(const PixelConverter*, uint8_t* out, ptrdiff_t outPitch, const uint8_t* in, ptrdiff_t inPitch,
                   int32_t width, int32_t height) {
  // The helper fills this row and the one outPitch below it, hence the step of two rows. The
  // output must hold 2 * width by 2 * height pixels.
  for (int32_t y = 0; y < height; ++y, out += 2 * outPitch, in += inPitch) DoubleRow8<true>(out, outPitch, in, width);
}

void InterlaceKernel8(const PixelConverter*, uint8_t* out, ptrdiff_t outPitch, const uint8_t* in, ptrdiff_t inPitch,
                      int32_t width, int32_t height) {
  // The second row of each pair is not written and keeps what it held before.
  for (int32_t y = 0; y < height; ++y, out += 2 * outPitch, in += inPitch) DoubleRow8<false>(out, outPitch, in, width);
}

void LookupKernel16(const PixelConverter* c, uint8_t* out, ptrdiff_t outPitch, const uint8_t* in, ptrdiff_t inPitch,
                    int32_t width, int32_t height) {
  const uint16_t* lookup = c->lookup16;
  for (int32_t y = 0; y < height; ++y, out += outPitch, in += inPitch) {
    int32_t x = 0;
    for (; x + 4 <= width; x += 4) {
      uint32_t four = Load32(in + x);
      uint64_t pixels = 0;
      // Widened to 64 bits before the shift, because the fourth pixel moves up by 48.
      for (int i = 0; i < 4; ++i) pixels |= uint64_t{lookup[(four >> (8 * i)) & 0xFF]} << (16 * i);
      Store64(out + 2 * x, pixels);
    }
    for (; x < width; ++x) Store16(out + 2 * x, lookup[in[x]]);
  }
}

void DoubleKernel16(const PixelConverter* c, uint8_t* out, ptrdiff_t outPitch, const uint8_t* in, ptrdiff_t inPitch,
                    int32_t width, int32_t height) {
  for (int32_t y = 0; y < height; ++y, out += 2 * outPitch, in += inPitch)
    DoubleRow16<true>(out, outPitch, c->lookup16, in, width);
}

void InterlaceKernel16(const PixelConverter* c, uint8_t* out, ptrdiff_t outPitch, const uint8_t* in, ptrdiff_t inPitch,
                       int32_t width, int32_t height) {
  // Same two-row step as DoubleKernel16, with only the upper row of each pair drawn.
  for (int32_t y = 0; y < height; ++y, out += 2 * outPitch, in += inPitch)
    DoubleRow16<false>(out, outPitch, c->lookup16, in, width);
}
