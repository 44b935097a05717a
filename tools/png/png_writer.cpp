// The PNG writer shared by the demo, closing animation and icon generators.
#include "tools/png/png_writer.h"

#include <cstdio>

namespace {

// Both savers end up here and differ only in colour type, bytes per pixel and palette. libpng
// writes the picture row by row, top row first; a failure after the file is opened leaves a
// partial file behind.
bool WritePng(const std::string& path, int width, int height, int colourType, int bytesPerPixel, const uint8_t* rows,
              const png_color* palette) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // The null checks come first because png_jmpbuf needs a live struct. An error in a libpng call
  // below jumps back here with a nonzero value and takes this cleanup path.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png,
               info,
               width,
               height,
               8,
               colourType,
               PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (palette) png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  const size_t pitch = size_t(width) * bytesPerPixel;
  for (int y = 0; y < height; ++y) png_write_row(png, rows + y * pitch);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered data may reach the disk only now, so a full disk can show up as a failed close.
  return std::fclose(f) == 0;
}

}  // namespace

bool SavePalettePng(const std::string& path, int width, int height, const uint8_t* pixels, const png_color* palette) {
  return WritePng(path, width, height, PNG_COLOR_TYPE_PALETTE, 1, pixels, palette);
}

bool SaveRgbaPng(const std::string& path, int width, int height, const uint8_t* rgba) {
  return WritePng(path, width, height, PNG_COLOR_TYPE_RGBA, 4, rgba, nullptr);
}
