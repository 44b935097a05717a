#pragma once
// A slow converter written straight from the rules, independent of the library's tables and
// kernels, and the random fixtures shared by the converter tests.
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "display/pixel_converter.h"

namespace ref {

using Palette = std::vector<uint8_t>;  // 768 bytes, (r, g, b)

uint16_t Pack16(uint32_t format, int red, int green, int blue);
// Nearest entry to the average of a and b, ties to the smaller red, then the smaller index.
uint8_t Blend8(const Palette& palette, int a, int b);
uint16_t Blend16(const Palette& palette, uint32_t format, int a, int b);

// Full 256 x 256 tables of the above.
std::vector<uint8_t> BlendTable8(const Palette& palette);
std::vector<uint16_t> BlendTable16(const Palette& palette, uint32_t format);

// Writes what ConvertRect writes, pixel by pixel, into dst (same arguments).
void Convert(uint32_t format, const Palette& palette, uint8_t* dst, int32_t dstPitch, int32_t dstX, int32_t dstY,
             const uint8_t* src, int32_t srcPitch, int32_t srcX, int32_t srcY, int32_t width, int32_t height);

// Random palettes: full range, or few component levels (many ties and duplicate colours).
Palette RandomPalette(std::mt19937& rng, bool fewLevels);
std::vector<uint8_t> RandomBytes(std::mt19937& rng, size_t count);

// One format word per converter kind (16-bit kinds in the given packing).
uint32_t FormatForKind(int kind, uint32_t depth16 = FORMAT_565);
constexpr int kKinds[] = {0, 1, 2, 3, 6, 7, 8, 9};

}  // namespace ref

namespace ref {

// A random rectangle of a random frame, and a destination surface of matching size whose
// rows are padded and which has guard bytes on both sides.
struct RectCase {
  int32_t frameWidth, frameHeight, srcPitch, srcX, srcY, width, height;
  int32_t dstPitch, dstX, dstY, dstRows;
};
RectCase RandomRect(std::mt19937& rng, int kind);

struct Surface {
  static constexpr size_t kGuard = 64;
  std::vector<uint8_t> bytes;
  uint8_t* origin() { return bytes.data() + kGuard; }
};
// Filled with random bytes, so that untouched bytes are recognisable.
Surface RandomSurface(std::mt19937& rng, const RectCase& rc);

// The case's rectangle of frame into surface: through the library's converter, or the slow one.
void ConvertCase(const PixelConverter* converter, Surface& surface, const RectCase& rc,
                 const std::vector<uint8_t>& frame);
void ConvertCase(uint32_t format, const Palette& palette, Surface& surface, const RectCase& rc,
                 const std::vector<uint8_t>& frame);

}  // namespace ref
