// Exports icon 101 of the vexoplay executable for the desktop: its 256-colour images as
// PNG pictures, and an SVG of the same design (an orange disc lit from the top left,
// with a white play sign).
//   export_icon VEXOPLAY OUT.svg SIZE:OUT.png...
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "resources/resource_layout.h"
#include "tools/png/png_writer.h"

namespace {

std::vector<uint8_t> ReadFile(const char* path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path, "rb");
  if (!f) return bytes;
  uint8_t chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(f);
  return bytes;
}

uint32_t Word(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint32_t Half(const uint8_t* p) { return p[0] | p[1] << 8; }

// The image of the icon file with this size in 256 colours, as RGBA rows top-down.
bool IconImage(const uint8_t* file, size_t size, uint32_t pixels, std::vector<uint8_t>* rgba) {
  if (size < 6) return false;
  const uint32_t count = Half(file + 4);
  for (uint32_t i = 0; i < count && 6 + 16 * (i + 1) <= size; ++i) {
    const uint8_t* entry = file + 6 + 16 * i;
    const uint32_t bytes = Word(entry + 8), at = Word(entry + 12);
    if (entry[0] != pixels || Half(entry + 6) != 8 || at > size || bytes > size - at) continue;
    const uint32_t xorPitch = (pixels + 3) / 4 * 4, andPitch = (pixels + 31) / 32 * 4;
    if (bytes < 40 + 1024 + pixels * (xorPitch + andPitch)) return false;
    const uint8_t* palette = file + at + 40;
    const uint8_t* xorRows = palette + 1024;
    const uint8_t* andRows = xorRows + pixels * xorPitch;
    rgba->assign(size_t(pixels) * pixels * 4, 0);
    for (uint32_t y = 0; y < pixels; ++y) {
      const uint32_t row = pixels - 1 - y;  // stored bottom-up
      for (uint32_t x = 0; x < pixels; ++x) {
        const uint8_t* colour = palette + 4 * xorRows[row * xorPitch + x];  // blue, green, red
        const bool transparent = andRows[row * andPitch + x / 8] & (0x80 >> (x % 8));
        uint8_t* p = &(*rgba)[(size_t(y) * pixels + x) * 4];
        p[0] = colour[2], p[1] = colour[1], p[2] = colour[0], p[3] = transparent ? 0 : 255;
      }
    }
    return true;
  }
  return false;
}

// The shapes of the icon's images on a 48-unit grid: the disc of radius 23, the sign a
// triangle clipped by it, the disc's shades running from the top left to the bottom right.
const char kSvg[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" viewBox=\"0 0 48 48\">\n"
    "  <defs>\n"
    "    <linearGradient id=\"light\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\">\n"
    "      <stop offset=\"0\" stop-color=\"#ffaa28\"/>\n"
    "      <stop offset=\"1\" stop-color=\"#a2560c\"/>\n"
    "    </linearGradient>\n"
    "    <clipPath id=\"disc\"><circle cx=\"24\" cy=\"24\" r=\"23\"/></clipPath>\n"
    "  </defs>\n"
    "  <circle cx=\"24\" cy=\"24\" r=\"23\" fill=\"url(#light)\"/>\n"
    "  <polygon points=\"9,4.2 9,43.8 42,24\" fill=\"#ffffff\" clip-path=\"url(#disc)\"/>\n"
    "</svg>\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: export_icon VEXOPLAY OUT.svg SIZE:OUT.png...\n");
    return 1;
  }
  const std::vector<uint8_t> program = ReadFile(argv[1]);
  const uint8_t* marker = static_cast<const uint8_t*>(memmem(program.data(), program.size(), "VXICON01", kMarkerSize));
  if (!marker) {
    std::fprintf(stderr, "export_icon: %s has no icon 101\n", argv[1]);
    return 1;
  }
  const uint8_t* file = marker + kMarkerSize;
  const size_t size = size_t(program.data() + program.size() - file);
  FILE* svg = std::fopen(argv[2], "w");
  if (!svg || std::fputs(kSvg, svg) < 0 || std::fclose(svg) != 0) {
    std::fprintf(stderr, "export_icon: cannot write %s\n", argv[2]);
    return 1;
  }
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    const size_t colon = arg.find(':');
    const uint32_t pixels = uint32_t(std::atoi(arg.c_str()));
    std::vector<uint8_t> rgba;
    if (colon == std::string::npos || !IconImage(file, size, pixels, &rgba)) {
      std::fprintf(
          stderr, "export_icon: icon 101 has no %s-pixel image in 256 colours\n", arg.substr(0, colon).c_str());
      return 1;
    }
    if (!SaveRgbaPng(arg.substr(colon + 1), int(pixels), int(pixels), rgba.data())) {
      std::fprintf(stderr, "export_icon: cannot write %s\n", arg.substr(colon + 1).c_str());
      return 1;
    }
  }
  return 0;
}
