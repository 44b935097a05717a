// Writing indexed pictures as RGB or palette PNGs, or as binary PPM.
#include "tools/vexotool/video/image_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/vexotool/output/output_file.h"

namespace {

// Turns pictures into PNG files through libpng's simplified API, or into binary PPM files through
// plain stdio. The RGB PNG and PPM paths first expand each index here into three palette bytes,
// index 2 taking bytes 6 to 8, which drops any row padding; the palette PNG path hands the indices
// over untouched. The PNG writers meet in WriteImage, which differs only in pixel format, row
// pitch and colour map. Each writer opens the given path directly, so replacing a file only when
// complete is left to the caller.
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

// Rows of this format, pitch bytes apart; colourMap: 256 RGB colours for a colour-mapped
// format, else null. Empty, or why the file could not be written.
std::string WriteImage(const std::string& path, uint32_t width, uint32_t height, uint32_t format, const uint8_t* rows,
                       uint32_t pitch, const uint8_t* colourMap) {
  png_image image;
  // The simplified API needs the structure cleared before use, with the version set, or it refuses
  // the image.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = format;
  if (colourMap) image.colormap_entries = 256;
  // Cleared so that a value found later comes from this write and not from an earlier call.
  errno = 0;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return path + ": " + WithReason("cannot write it");
  const bool encoded = png_image_write_to_stdio(&image, f, 0, rows, png_int_32(pitch), colourMap) != 0;
  const std::string why = encoded ? "" : image.message;
  // Kept now because the cleanup and the flush below may change errno; it is put back if the flush
  // succeeds, while a failed flush keeps its own.
  const int saved = errno;
  png_image_free(&image);
  // Flushing brings out write errors, such as a full disk, that buffering would otherwise hide
  // until the close.
  const bool flushed = std::fflush(f) == 0 && !std::ferror(f);
  errno = flushed ? saved : errno;
  const std::string reason = WithReason("cannot write it");
  if (std::fclose(f) != 0 || !flushed || !encoded) return path + ": " + (errno || !encoded ? reason : why);
  return "";
}

}  // namespace

std::string WriteIndexedPng(const std::string& path, const uint8_t* pixels, uint32_t width, uint32_t height,
                            uint32_t pitch, const uint8_t* palette) {
  const std::vector<uint8_t> rgb = ToRgb(pixels, width, height, pitch, palette);
  return WriteImage(path, width, height, PNG_FORMAT_RGB, rgb.data(), width * 3, nullptr);
}

std::string WriteRgbPng(const std::string& path, const uint8_t* rgb, uint32_t width, uint32_t height) {
  return WriteImage(path, width, height, PNG_FORMAT_RGB, rgb, width * 3, nullptr);
}

std::string WritePalettePng(const std::string& path, const uint8_t* pixels, uint32_t width, uint32_t height,
                            uint32_t pitch, const uint8_t* palette) {
  return WriteImage(path, width, height, PNG_FORMAT_RGB_COLORMAP, pixels, pitch, palette);
}

std::string WriteIndexedPpm(const std::string& path, const uint8_t* pixels, uint32_t width, uint32_t height,
                            uint32_t pitch, const uint8_t* palette) {
  const std::vector<uint8_t> rgb = ToRgb(pixels, width, height, pitch, palette);
  errno = 0;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return path + ": " + WithReason("cannot write it");
  // A 320 x 200 picture gets the header lines P6, 320 200 and 255, followed by 192000 bytes of
  // RGB.
  std::fprintf(f, "P6\n%u %u\n255\n", width, height);
  const bool written = std::fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size() && std::fflush(f) == 0;
  const std::string reason = WithReason("cannot write it");
  // The close comes first in the condition so that it happens even when the writing failed.
  if (std::fclose(f) != 0 || !written) return path + ": " + reason;
  return "";
}
