// Draws the pictures of the closing animation: on a deep blue ground, an orange disc with a
// play sign grows in, then the letters of "VEXOPLAY" drop into place one after another and
// a bar is drawn under them. 208x200 indexed PNG frames.
// usage: closing_generator OUT_DIR
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/png/png_writer.h"

namespace {

constexpr int kWidth = 208, kHeight = 200, kFrames = 25;
constexpr int kScale = 3, kAdvance = 6 * kScale, kLetters = 8;
constexpr int kTextLeft = (kWidth - (kLetters * kAdvance - kScale)) / 2, kTextTop = 128;
constexpr int kDiscX = 104, kDiscY = 68, kDiscRadius = 38;

// Palette: 0-31 ground, 32-63 disc shades, 64-95 letter shades, 96 play sign, 97 bar.
constexpr int kGround = 0, kDisc = 32, kLetter = 64, kSign = 96, kBar = 97;

// 5x7 glyphs, one row per byte, most significant of the low five bits on the left.
const unsigned char kGlyphs[kLetters][7] = {
    {0x11, 0x11, 0x11, 0x11, 0x0A, 0x0A, 0x04},  // V
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F},  // E
    {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11},  // X
    {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},  // O
    {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10},  // P
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F},  // L
    {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},  // A
    {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04},  // Y
};

// 6-bit components, as Vexo palettes store them.
png_color Colour(double r, double g, double b) {
  auto c = [](double v) {
    int six = std::clamp(int(v * 63 + 0.5), 0, 63);
    return png_byte(six << 2 | six >> 4);
  };
  return {c(r), c(g), c(b)};
}

void MakePalette(png_color* palette) {
  for (int i = 0; i < 256; ++i) palette[i] = Colour(0, 0, 0);
  for (int i = 0; i < 32; ++i) {
    const double f = i / 31.0;
    palette[kGround + i] = Colour(0.04 + 0.10 * f, 0.06 + 0.02 * f, 0.16 + 0.10 * f);
    palette[kDisc + i] = Colour(0.55 + 0.45 * f, 0.25 + 0.40 * f, 0.05 + 0.10 * f);
    palette[kLetter + i] = Colour(0.55 + 0.45 * f, 0.60 + 0.40 * f, 0.70 + 0.30 * f);
  }
  palette[kSign] = Colour(1, 1, 1);
  palette[kBar] = Colour(1, 0.6, 0.15);
}

double EaseOut(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return 1 - (1 - t) * (1 - t) * (1 - t);
}

void DrawFrame(int k, std::vector<uint8_t>* pixels) {
  std::vector<uint8_t>& p = *pixels;
  // Ground in bands of four rows, so that it codes as plain fills.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) p[y * kWidth + x] = uint8_t(kGround + (y / 4) * 31 / (kHeight / 4 - 1));

  // The disc grows over frames 0-9; its play sign shows once it is half grown.
  const double radius = kDiscRadius * EaseOut(k / 9.0);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double dx = x - kDiscX, dy = y - kDiscY, d = std::sqrt(dx * dx + dy * dy);
      if (d >= radius) continue;
      const double light = 1 - std::hypot(dx + radius * 0.35, dy + radius * 0.35) / (radius * 1.6);
      p[y * kWidth + x] = uint8_t(kDisc + std::clamp(int(light * 4) * 8 + 7, 7, 31));
      const double s = radius / kDiscRadius;
      if (s > 0.5 && dx > -14 * s && dx < 18 * s && std::fabs(dy) < (18 * s - dx) * 0.62) p[y * kWidth + x] = kSign;
    }

  // Letter i drops in from above over four frames, starting at frame 6 + 1.5 i.
  for (int i = 0; i < kLetters; ++i) {
    const double t = (k - 6 - 1.5 * i) / 4.0;
    if (t < 0) continue;
    const int lift = int(std::lround((1 - EaseOut(t)) * 40));
    const int left = kTextLeft + i * kAdvance, top = kTextTop - lift;
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col) {
        if (!(kGlyphs[i][row] >> (4 - col) & 1)) continue;
        for (int sy = 0; sy < kScale; ++sy)
          for (int sx = 0; sx < kScale; ++sx) {
            const int x = left + col * kScale + sx, y = top + row * kScale + sy;
            if (x >= 0 && x < kWidth && y >= 0 && y < kHeight)
              p[y * kWidth + x] = uint8_t(kLetter + 31 - (row * kScale + sy));
          }
      }
  }

  // The bar under the letters opens from the middle over frames 18-24.
  const int half = int(std::lround(EaseOut((k - 18) / 6.0) * (kLetters * kAdvance - kScale) / 2.0));
  for (int y = kTextTop + 7 * kScale + 6; y < kTextTop + 7 * kScale + 9; ++y)
    for (int x = kWidth / 2 - half; x < kWidth / 2 + half; ++x) p[y * kWidth + x] = kBar;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: closing_generator OUT_DIR\n", stderr);
    return 1;
  }
  png_color palette[256];
  MakePalette(palette);
  std::vector<uint8_t> pixels(kWidth * kHeight);
  for (int k = 0; k < kFrames; ++k) {
    DrawFrame(k, &pixels);
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%05d.png", k);
    if (!SavePalettePng(argv[1] + std::string(name), kWidth, kHeight, pixels.data(), palette)) {
      std::fprintf(stderr, "closing_generator: cannot write %s%s\n", argv[1], name);
      return 1;
    }
  }
  return 0;
}
