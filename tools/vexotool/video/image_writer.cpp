#include "tools/vexotool/video/image_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> ToRgb(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t pitch,
                           const uint8_t* palette) {
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  uint8_t* out = rgb.data();
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = pixels + size_t(y) * pitch;
    for (uint32_t x = 0; x < width; ++x, out += 3) std::memcpy(out, palette + 3 * row[x], 3);
  }
  return rgb;
}

}  // namespace

std::string WriteIndexedPng(const std::string& path, const uint8_t* pixels, uint32_t width, uint32_t height,
                            uint32_t pitch, const uint8_t* palette) {
  const std::vector<uint8_t> rgb = ToRgb(pixels, width, height, pitch, palette);
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), png_int_32(width * 3), nullptr)) {
    std::string why = image.message;
    png_image_free(&image);
    return "cannot write " + path + " (" + why + ")";
  }
  return "";
}

std::string WritePalettePng(const std::string& path, const uint8_t* pixels, uint32_t width, uint32_t height,
                            uint32_t pitch, const uint8_t* palette) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 256;
  if (!png_image_write_to_file(&image, path.c_str(), 0, pixels, png_int_32(pitch), palette)) {
    std::string why = image.message;
    png_image_free(&image);
    return "cannot write " + path + " (" + why + ")";
  }
  return "";
}

std::string WriteIndexedPpm(const std::string& path, const uint8_t* pixels, uint32_t width, uint32_t height,
                            uint32_t pitch, const uint8_t* palette) {
  const std::vector<uint8_t> rgb = ToRgb(pixels, width, height, pitch, palette);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return "cannot write " + path + " (" + std::strerror(errno) + ")";
  std::fprintf(f, "P6\n%u %u\n255\n", width, height);
  const bool written = std::fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size();
  if (std::fclose(f) != 0 || !written) return "cannot write " + path;
  return "";
}
