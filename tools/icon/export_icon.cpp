// Exports icon 101 of the vexoplay executable for the desktop: its 256-colour images as
// PNG pictures, and an SVG of the same design (an orange disc lit from the top left,
// with a white play sign); for the Windows build's resources also the icon file itself
// (ico:OUT.ico) and cursor 101 as a cursor file (cur:OUT.cur).
//   export_icon VEXOPLAY OUT.svg SIZE:OUT.png... [ico:OUT.ico] [cur:OUT.cur]
#include <algorithm>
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

// The icon file's length: the end of its furthest image.
size_t IconFileLength(const uint8_t* file, size_t size) {
  if (size < 6) return 0;
  size_t end = 6 + 16 * Half(file + 4);
  for (uint32_t i = 0; i < Half(file + 4) && 6 + 16 * (i + 1) <= size; ++i) {
    const uint8_t* entry = file + 6 + 16 * i;
    end = std::max<size_t>(end, size_t(Word(entry + 12)) + Word(entry + 8));
  }
  return end <= size ? end : 0;
}

void PutHalf(std::vector<uint8_t>* out, uint32_t v) { out->insert(out->end(), {uint8_t(v), uint8_t(v >> 8)}); }
void PutWord(std::vector<uint8_t>* out, uint32_t v) {
  PutHalf(out, v);
  PutHalf(out, v >> 16);
}

// Cursor 101 (the block behind "VXCURS01": AND then XOR mask, 32 rows of 4 bytes top-down)
// as a cursor file: one 32x32 monochrome image, hot spot at the top left.
std::vector<uint8_t> CursorFile(const uint8_t* block) {
  std::vector<uint8_t> out;
  const uint32_t imageBytes = 40 + 8 + 2 * 128;
  for (uint32_t v : {0u, 2u, 1u}) PutHalf(&out, v);
  out.insert(out.end(), {32, 32, 0, 0});
  PutHalf(&out, 0);
  PutHalf(&out, 0);
  PutWord(&out, imageBytes);
  PutWord(&out, 22);
  for (uint32_t v : {40u, 32u, 64u}) PutWord(&out, v);
  PutHalf(&out, 1);
  PutHalf(&out, 1);
  for (uint32_t v : {0u, 256u, 0u, 0u, 0u, 0u}) PutWord(&out, v);
  out.insert(out.end(), {0, 0, 0, 0, 255, 255, 255, 0});
  for (const uint8_t* mask : {block + 128, block})  // XOR, then AND; rows bottom-up
    for (int row = 31; row >= 0; --row) out.insert(out.end(), mask + 4 * row, mask + 4 * row + 4);
  return out;
}

bool WriteBytes(const std::string& path, const uint8_t* bytes, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  const bool ok = f && std::fwrite(bytes, 1, size, f) == size;
  return (f ? std::fclose(f) == 0 : false) && ok;
}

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
    if (arg.rfind("ico:", 0) == 0 || arg.rfind("cur:", 0) == 0) {
      std::vector<uint8_t> bytes(file, file + IconFileLength(file, size));
      if (arg[0] == 'c') {
        const uint8_t* cursor =
            static_cast<const uint8_t*>(memmem(program.data(), program.size(), "VXCURS01", kMarkerSize));
        bytes = cursor && cursor + kMarkerSize + 256 <= program.data() + program.size()
                    ? CursorFile(cursor + kMarkerSize)
                    : std::vector<uint8_t>();
      }
      if (bytes.empty() || !WriteBytes(arg.substr(4), bytes.data(), bytes.size())) {
        std::fprintf(stderr, "export_icon: cannot write %s\n", arg.substr(4).c_str());
        return 1;
      }
      continue;
    }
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
