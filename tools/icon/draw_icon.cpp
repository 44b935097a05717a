// Draws the player's icon (icon 101): writes it as an SVG and as PNG pictures of the sizes
// asked for, from one description of its shapes on a 48-unit grid.
//   draw_icon OUT.svg SIZE:OUT.png...
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Describes the icon once, as three filled shapes in grid units, and produces it in two ways. The
// SVG gets the shapes' numbers as they are; for each PNG the shapes are sampled at the wanted size
// and the RGBA result goes through libpng. Both stack the shapes in the same order, back, band,
// play triangle, so a change to the constants reaches both outputs, while a new shape has to be
// added to each.
constexpr double kGrid = 48;

struct Colour {
  uint8_t r, g, b;
};

// A rounded square behind a play triangle with a light edge.
struct RoundedRect {
  // Top left corner, size and corner radius in grid units.
  double x, y, w, h, radius;
  Colour fill;
};
struct Triangle {
  double x[3], y[3];
  Colour fill;
};

const RoundedRect kBack = {3, 3, 42, 42, 9, {0x1d, 0x4e, 0x89}};
const RoundedRect kBand = {3, 33, 42, 12, 0, {0x16, 0x3b, 0x68}};  // clipped to kBack
const Triangle kPlay = {{18, 18, 37}, {12, 36, 24}, {0xff, 0xc2, 0x3a}};

// Finds the nearest point of the rectangle shrunk by the radius and compares the distance with the
// radius. For kBack the corner (3, 3) is nearest to (12, 12): 81 + 81 exceeds 81, so it is
// outside, while (24, 3) is just inside. With radius 0 the first test alone decides.
bool InRoundedRect(const RoundedRect& s, double px, double py) {
  if (px < s.x || py < s.y || px > s.x + s.w || py > s.y + s.h) return false;
  const double cx = std::fmax(s.x + s.radius, std::fmin(px, s.x + s.w - s.radius));
  const double cy = std::fmax(s.y + s.radius, std::fmin(py, s.y + s.h - s.radius));
  return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= s.radius * s.radius;
}

// The sign of each cross product tells on which side of an edge the point lies. Mixed signs mean
// outside, so the corners may run either way round, and points on an edge count as inside.
bool InTriangle(const Triangle& t, double px, double py) {
  bool negative = false, positive = false;
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    const double cross = (t.x[j] - t.x[i]) * (py - t.y[i]) - (t.y[j] - t.y[i]) * (px - t.x[i]);
    negative = negative || cross < 0;
    positive = positive || cross > 0;
  }
  return !(negative && positive);
}

// RGBA, each pixel averaged over 8 x 8 samples.
std::vector<uint8_t> Draw(int size) {
  std::vector<uint8_t> rgba(size_t(size) * size * 4);
  const int n = 8;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double sum[4] = {};
      for (int sy = 0; sy < n; ++sy)
        for (int sx = 0; sx < n; ++sx) {
          // Samples sit in the middle of their cells: at size 24 the first lies at 0.5 / 8 * 48 /
          // 24 = 0.125 grid units.
          const double px = (x + (sx + 0.5) / n) * kGrid / size, py = (y + (sy + 0.5) / n) * kGrid / size;
          // Skipping here also clips the band to the rounded corners.
          if (!InRoundedRect(kBack, px, py)) continue;
          Colour c = kBack.fill;
          if (InRoundedRect(kBand, px, py)) c = kBand.fill;
          if (InTriangle(kPlay, px, py)) c = kPlay.fill;
          sum[0] += c.r, sum[1] += c.g, sum[2] += c.b, sum[3] += 255;
        }
      uint8_t* p = &rgba[(size_t(y) * size + x) * 4];
      // Colour is averaged over the covered samples, alpha over all 64. With 16 covered, alpha is
      // 64 and the colour stays that of the shape, so edges do not darken.
      const double covered = sum[3] / 255;
      // A pixel with no covered sample would divide by zero, so it becomes 0.
      for (int k = 0; k < 3; ++k) p[k] = covered ? uint8_t(std::lround(sum[k] / covered)) : 0;
      p[3] = uint8_t(std::lround(sum[3] / (n * n)));
    }
  return rgba;
}

bool WritePng(const std::string& path, int size, const std::vector<uint8_t>& rgba) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back to this setjmp, so a failure in the calls below also
  // ends in this branch, which frees the structures and closes the file.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < size; ++y) png_write_row(png, &rgba[size_t(y) * size * 4]);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Closing writes out what is still buffered, so a full disk may show up here first.
  return std::fclose(f) == 0;
}

std::string Hex(Colour c) {
  // Seven characters and the terminating zero.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

bool WriteSvg(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  // The arguments follow the format strictly in order. The back's five numbers are passed twice,
  // for the clip path and for the visible rectangle.
  std::fprintf(f,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" viewBox=\"0 0 48 48\">\n"
               "  <clipPath id=\"back\"><rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\"/></clipPath>\n"
               "  <rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"%s\"/>\n"
               "  <rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" fill=\"%s\" clip-path=\"url(#back)\"/>\n"
               "  <polygon points=\"%g,%g %g,%g %g,%g\" fill=\"%s\"/>\n"
               "</svg>\n",
               kBack.x, kBack.y, kBack.w, kBack.h, kBack.radius, kBack.x, kBack.y, kBack.w, kBack.h, kBack.radius,
               Hex(kBack.fill).c_str(), kBand.x, kBand.y, kBand.w, kBand.h, Hex(kBand.fill).c_str(), kPlay.x[0],
               kPlay.y[0], kPlay.x[1], kPlay.y[1], kPlay.x[2], kPlay.y[2], Hex(kPlay.fill).c_str());
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: draw_icon OUT.svg SIZE:OUT.png...\n");
    return 1;
  }
  if (!WriteSvg(argv[1])) {
    std::fprintf(stderr, "draw_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const size_t colon = arg.find(':');
    // atoi stops at the colon: "48:a.png" gives 48, and text without a leading number gives 0,
    // which the range check refuses.
    const int size = std::atoi(arg.c_str());
    // The order matters: drawing and writing happen once the colon and the size have passed their
    // checks.
    if (colon == std::string::npos || size < 8 || size > 1024 || !WritePng(arg.substr(colon + 1), size, Draw(size))) {
      std::fprintf(stderr, "draw_icon: cannot write %s\n", argv[i]);
      return 1;
    }
  }
  return 0;
}
