// Icon 101 (an orange disc with a white play sign; 32x32 in 16 and in 256 colours, 48x48 in
// 256 colours, one icon file) and cursor 101 (32x32, every pixel transparent), as patchable
// blocks of the executable, registered with the desktop at start-up.
#include <array>
#include <cstdint>

#include "platform/win32/desktop/desktop.h"
#include "resources/resource_layout.h"

namespace {

struct IconImage {
  uint32_t size, bits;
  constexpr uint32_t Colours() const { return 1u << bits; }
  constexpr uint32_t XorPitch() const { return (size * bits + 31) / 32 * 4; }
  constexpr uint32_t AndPitch() const { return (size + 31) / 32 * 4; }
  constexpr uint32_t Bytes() const { return 40 + 4 * Colours() + size * (XorPitch() + AndPitch()); }
};

constexpr IconImage kImages[] = {{32, 4}, {32, 8}, {48, 8}};
constexpr uint32_t kImageCount = 3;
constexpr uint32_t kDirectoryBytes = 6 + 16 * kImageCount;

constexpr uint32_t IconFileBytes() {
  uint32_t n = kDirectoryBytes;
  for (const IconImage& image : kImages) n += image.Bytes();
  return n;
}

constexpr uint32_t kIconFileBytes = IconFileBytes();

struct IconBlock {
  char marker[kMarkerSize];
  std::array<uint8_t, kIconFileBytes> file;
};

struct CursorBlock {
  char marker[kMarkerSize];
  uint8_t andMask[128];
  uint8_t xorMask[128];
};

// Palette index of a pixel: 0 outside the disc, 1 the sign, 2.. the disc's shades (light
// from the top left); a 16-colour image has four shades, a 256-colour one sixteen.
constexpr uint32_t PixelIndex(int x, int y, int size, uint32_t shades) {
  const int r = size / 2 - 1, dx = 2 * x + 1 - size, dy = 2 * y + 1 - size;  // half-pixel units
  if (dx * dx + dy * dy >= 4 * r * r) return 0;
  const int s = size / 16;  // the sign: a triangle pointing right
  if (dx > -10 * s && dx < 12 * s && 5 * (dy < 0 ? -dy : dy) < 3 * (12 * s - dx)) return 1;
  const int light = (dx + dy + 2 * size) * static_cast<int>(shades) / (4 * size);
  return 2 + static_cast<uint32_t>(light < 0 ? 0 : light >= int(shades) ? int(shades) - 1 : light);
}

constexpr void Put16(std::array<uint8_t, kIconFileBytes>& f, uint32_t at, uint32_t v) {
  f[at] = uint8_t(v);
  f[at + 1] = uint8_t(v >> 8);
}

constexpr void Put32(std::array<uint8_t, kIconFileBytes>& f, uint32_t at, uint32_t v) {
  Put16(f, at, v);
  Put16(f, at + 2, v >> 16);
}

constexpr void WriteImage(std::array<uint8_t, kIconFileBytes>& f, uint32_t at, const IconImage& im) {
  const uint32_t shades = im.bits == 4 ? 4 : 16;
  Put32(f, at, 40);
  Put32(f, at + 4, im.size);
  Put32(f, at + 8, 2 * im.size);
  Put16(f, at + 12, 1);
  Put16(f, at + 14, im.bits);
  Put32(f, at + 20, im.size * (im.XorPitch() + im.AndPitch()));
  uint32_t p = at + 40;
  for (uint32_t i = 0; i < im.Colours(); ++i, p += 4) {  // blue, green, red, 0
    if (i == 1) f[p] = f[p + 1] = f[p + 2] = 255;
    if (i >= 2 && i < 2 + shades) {
      const uint32_t k = i - 2;
      f[p + 2] = uint8_t(255 - k * 100 / shades);
      f[p + 1] = uint8_t(170 - k * 90 / shades);
      f[p] = uint8_t(40 - k * 30 / shades);
    }
  }
  const uint32_t xorAt = p, andAt = p + im.size * im.XorPitch();
  for (uint32_t row = 0; row < im.size; ++row) {
    const int y = int(im.size - 1 - row);  // bottom-up
    for (uint32_t x = 0; x < im.size; ++x) {
      const uint32_t index = PixelIndex(int(x), y, int(im.size), shades);
      if (im.bits == 8)
        f[xorAt + row * im.XorPitch() + x] = uint8_t(index);
      else
        f[xorAt + row * im.XorPitch() + x / 2] |= uint8_t(index << (x % 2 ? 0 : 4));
      if (index == 0) f[andAt + row * im.AndPitch() + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
  }
}

constexpr IconBlock MakeIcon() {
  IconBlock block{{'V', 'X', 'I', 'C', 'O', 'N', '0', '1'}, {}};
  std::array<uint8_t, kIconFileBytes>& f = block.file;
  Put16(f, 2, 1);
  Put16(f, 4, kImageCount);
  uint32_t offset = kDirectoryBytes;
  for (uint32_t i = 0; i < kImageCount; ++i) {
    const IconImage& im = kImages[i];
    const uint32_t entry = 6 + 16 * i;
    f[entry] = uint8_t(im.size);
    f[entry + 1] = uint8_t(im.size);
    f[entry + 2] = uint8_t(im.bits == 4 ? 16 : 0);
    Put16(f, entry + 4, 1);
    Put16(f, entry + 6, im.bits);
    Put32(f, entry + 8, im.Bytes());
    Put32(f, entry + 12, offset);
    WriteImage(f, offset, im);
    offset += im.Bytes();
  }
  return block;
}

constexpr CursorBlock MakeCursor() {
  CursorBlock block{{'V', 'X', 'C', 'U', 'R', 'S', '0', '1'}, {}, {}};
  for (uint8_t& b : block.andMask) b = 0xFF;
  return block;
}

}  // namespace

// External linkage: the contents may be patched in the file, so nothing may assume them.
extern IconBlock vexoIconBlock;
extern CursorBlock vexoCursorBlock;
__attribute__((used)) constinit IconBlock vexoIconBlock = MakeIcon();
__attribute__((used)) constinit CursorBlock vexoCursorBlock = MakeCursor();

namespace {

const bool gRegistered = (SetIconResource(101, vexoIconBlock.file.data(), kIconFileBytes),
                          SetCursorResource(101, vexoCursorBlock.andMask, vexoCursorBlock.xorMask, 0, 0), true);

}  // namespace
