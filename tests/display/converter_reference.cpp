// The reference converter and blend tables written from the rules, and random palettes.
#include "converter_reference.h"

namespace ref {

// Both top format bits set select 5-6-5; otherwise the result is 5-5-5 with the top bit clear.
// Channels are 0 to 255 and lose their low bits: (255, 128, 8) packs to 0xFC01 or 0x7E01.
uint16_t Pack16(uint32_t format, int red, int green, int blue) {
  if ((format & 0xC0000000u) == 0xC0000000u)
    return static_cast<uint16_t>((red >> 3) << 11 | (green >> 2) << 5 | blue >> 3);
  return static_cast<uint16_t>((red >> 3) << 10 | (green >> 3) << 5 | blue >> 3);
}

uint8_t Blend8(const Palette& p, int a, int b) {
  // Without this, an index whose colour also occurs earlier in the palette would come back as the
  // earlier index.
  if (a == b) return static_cast<uint8_t>(a);
  const int target[3] = {
      (p[3 * a] + p[3 * b]) / 2, (p[3 * a + 1] + p[3 * b + 1]) / 2, (p[3 * a + 2] + p[3 * b + 2]) / 2};
  int chosen = -1;
  long bestDistance = 0;
  // Takes the entry with the least squared distance to the averaged colour. Ties go to the lower
  // red, then to the lower index.
  for (int i = 0; i < 256; ++i) {
    long distance = 0;
    for (int k = 0; k < 3; ++k) distance += long{target[k] - p[3 * i + k]} * (target[k] - p[3 * i + k]);
    const bool better =
        chosen < 0 || distance < bestDistance ||
        (distance == bestDistance && (p[3 * i] < p[3 * chosen] || (p[3 * i] == p[3 * chosen] && i < chosen)));
    if (better) {
      chosen = i;
      bestDistance = distance;
    }
  }
  return static_cast<uint8_t>(chosen);
}

uint16_t Blend16(const Palette& p, uint32_t format, int a, int b) {
  int c[3];
  // Each channel is halved before adding, unlike in Blend8, and this can change the packed result:
  // 7 and 9 give 3 + 4 = 7, which packs to 0, where their mean 8 would pack to 1.
  for (int k = 0; k < 3; ++k) c[k] = p[3 * a + k] / 2 + p[3 * b + k] / 2;
  return Pack16(format, c[0], c[1], c[2]);
}

std::vector<uint8_t> BlendTable8(const Palette& p) {
  std::vector<uint8_t> t(65536);
  // Blend8 gives the same result for (a, b) and (b, a), so one search over the palette fills both
  // cells.
  for (int a = 0; a < 256; ++a)
    for (int b = a; b < 256; ++b) t[a * 256 + b] = t[b * 256 + a] = Blend8(p, a, b);
  return t;
}

std::vector<uint16_t> BlendTable16(const Palette& p, uint32_t format) {
  std::vector<uint16_t> t(65536);
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) t[a * 256 + b] = Blend16(p, format, a, b);
  return t;
}

void Convert(uint32_t format, const Palette& p, uint8_t* dst, int32_t dstPitch, int32_t dstX, int32_t dstY,
             const uint8_t* src, int32_t srcPitch, int32_t srcX, int32_t srcY, int32_t width, int32_t height) {
  if (width == 0 || height == 0) return;
  const bool wide = (format & 0xC0000000u) != 0;
  // When several size flags are set, smoothing wins over interlace, and interlace over plain
  // doubling.
  const bool smooth = format & FORMAT_SMOOTH, interlace = !smooth && (format & FORMAT_INTERLACE);
  const bool doubled = smooth || interlace || (format & FORMAT_2X);
  const int scale = doubled ? 2 : 1, bytes = wide ? 2 : 1;
  // dstX and dstY count unscaled pixels, so they grow with the scale: dstX 5 in a doubled 16-bit
  // format starts 5 * 2 * 2 = 20 bytes into the row.
  uint8_t* origin = dst + ptrdiff_t{dstY} * scale * dstPitch + ptrdiff_t{dstX} * scale * bytes;
  // ox and oy are output pixels relative to origin, already scaled. Only one of index and value16
  // is used, depending on the depth; 16-bit values go low byte first, a byte at a time, so odd
  // pitches work.
  auto put = [&](int ox, int oy, int index, uint16_t value16) {
    uint8_t* at = origin + ptrdiff_t{oy} * dstPitch + ptrdiff_t{ox} * bytes;
    if (wide) {
      at[0] = value16 & 0xFF;
      at[1] = value16 >> 8;
    } else {
      at[0] = static_cast<uint8_t>(index);
    }
  };
  static Palette cachedPalette;  // the brute-force table is slow: keep the last one
  static std::vector<uint8_t> blend8;
  // cachedPalette starts empty and so differs from any full palette, which makes the first 8-bit
  // smoothing call build the table.
  if (smooth && !wide && cachedPalette != p) {
    blend8 = BlendTable8(p);
    cachedPalette = p;
  }
  auto pixel = [&](int x, int y) { return src[ptrdiff_t{srcY + y} * srcPitch + srcX + x]; };
  auto blend = [&](int a, int b) -> uint16_t { return wide ? Blend16(p, format, a, b) : blend8[a * 256 + b]; };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int s = pixel(x, y);
      const uint16_t look = wide ? Pack16(format, p[3 * s], p[3 * s + 1], p[3 * s + 2]) : 0;
      if (!doubled) {
        put(x, y, s, look);
      } else if (!smooth) {
        put(2 * x, 2 * y, s, look);
        put(2 * x + 1, 2 * y, s, look);
        // Interlace leaves the odd output rows as they were.
        if (!interlace) {
          put(2 * x, 2 * y + 1, s, look);
          put(2 * x + 1, 2 * y + 1, s, look);
        }
      } else {
        // Neighbours stop at the edge of the rectangle, not of the frame: the first column and row
        // use the pixel itself even where the frame has more pixels beyond.
        const int l = x == 0 ? s : pixel(x - 1, y), u = y == 0 ? s : pixel(x, y - 1);
        const uint16_t lu = blend(l, u), cu = blend(s, u), cl = blend(s, l);
        // The top left output mixes the left and upper neighbours without the pixel itself. With s
        // = 7, l = 3 and u = 4 the block is blend(3, 4), blend(7, 4) above blend(7, 3), 7.
        put(2 * x, 2 * y, lu, lu);
        put(2 * x + 1, 2 * y, cu, cu);
        put(2 * x, 2 * y + 1, cl, cl);
        put(2 * x + 1, 2 * y + 1, s, wide ? blend(s, s) : 0);
      }
    }
  }
}

// With fewLevels each channel is 0, 85, 170 or 255. That allows only 64 colours for 256 entries,
// so some must repeat.
Palette RandomPalette(std::mt19937& rng, bool fewLevels) {
  Palette p(768);
  std::uniform_int_distribution<int> any(0, 255), level(0, 3);
  for (auto& c : p) c = static_cast<uint8_t>(fewLevels ? level(rng) * 85 : any(rng));
  return p;
}

std::vector<uint8_t> RandomBytes(std::mt19937& rng, size_t count) {
  std::vector<uint8_t> v(count);
  // Draws int because the standard does not allow uniform_int_distribution over uint8_t.
  std::uniform_int_distribution<int> any(0, 255);
  for (auto& b : v) b = static_cast<uint8_t>(any(rng));
  return v;
}

// Kinds 6 to 9 repeat the sizes of 0 to 3 in 16 bits, so kind 8 is interlace plus depth16. Kinds 4
// and 5 must not be passed: they would index past kSize.
uint32_t FormatForKind(int kind, uint32_t depth16) {
  static const uint32_t kSize[4] = {FORMAT_1X, FORMAT_2X, FORMAT_INTERLACE, FORMAT_SMOOTH};
  return (kind >= 6 ? depth16 : 0) | kSize[kind % 6];
}

}  // namespace ref

namespace ref {

// The rectangle lies inside the frame on both sides. The smallest frame, 40 by 8, still holds the
// largest rectangle, 40 by 6, so the upper bounds for the positions never drop below 0.
RectCase RandomRect(std::mt19937& rng, int kind) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  RectCase rc{};
  rc.frameWidth = pick(40, 72);
  rc.frameHeight = pick(8, 24);
  rc.srcPitch = rc.frameWidth + pick(0, 9);
  rc.width = pick(1, 40);
  rc.height = pick(1, 6);
  rc.srcX = pick(0, rc.frameWidth - rc.width);
  rc.srcY = pick(0, rc.frameHeight - rc.height);
  rc.dstX = pick(0, rc.frameWidth - rc.width);
  rc.dstY = pick(0, rc.frameHeight - rc.height);
  const int scale = kind % 6 == 0 ? 1 : 2, bytes = kind >= 6 ? 2 : 1;
  // The padding may make the pitch odd, which puts 16-bit pixels at odd addresses on some rows.
  rc.dstPitch = rc.frameWidth * scale * bytes + pick(0, 13);
  rc.dstRows = rc.frameHeight * scale;
  return rc;
}

Surface RandomSurface(std::mt19937& rng, const RectCase& rc) {
  Surface s;
  // Allocates 2 * kGuard bytes beyond the rows; being random and compared as well, they reveal
  // writes that leave the picture.
  s.bytes = RandomBytes(rng, 2 * Surface::kGuard + size_t(rc.dstPitch) * rc.dstRows);
  return s;
}

void ConvertCase(const PixelConverter* converter, Surface& surface, const RectCase& rc,
                 const std::vector<uint8_t>& frame) {
  ConvertRect(converter,
              surface.origin(),
              rc.dstPitch,
              rc.dstX,
              rc.dstY,
              frame.data(),
              rc.srcPitch,
              rc.srcX,
              rc.srcY,
              rc.width,
              rc.height);
}

// Takes the same surface and rectangle as the overload above but runs the reference, so the two
// results can be compared byte for byte.
void ConvertCase(uint32_t format, const Palette& palette, Surface& surface, const RectCase& rc,
                 const std::vector<uint8_t>& frame) {
  Convert(format,
          palette,
          surface.origin(),
          rc.dstPitch,
          rc.dstX,
          rc.dstY,
          frame.data(),
          rc.srcPitch,
          rc.srcX,
          rc.srcY,
          rc.width,
          rc.height);
}

}  // namespace ref
