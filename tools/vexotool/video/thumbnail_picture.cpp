// Choosing, decoding and scaling the frame of a thumbnail, and writing it as a PNG file.
#include "tools/vexotool/video/thumbnail_picture.h"

#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "vexo/seek.h"

namespace {

// The output lines the decoder writes: every other one of an interlaced picture.
uint32_t LineStep(const Vexo* v) { return (v->flags & VEXO_INTERLACED) ? 2 : 1; }

// Stops at the first pixel whose RGB triple differs from the top-left one; equal indices skip the
// palette comparison. It needs at least one pixel, because pixels[0] is read unconditionally.
bool PlainColour(const Vexo* v, const uint8_t* pixels) {
  const uint8_t* first = v->palette + 3 * pixels[0];
  for (uint32_t y = 0; y < v->height; y += LineStep(v)) {
    const uint8_t* row = pixels + size_t(y) * v->width;
    for (uint32_t x = 0; x < v->width; ++x)
      if (row[x] != pixels[0] && std::memcmp(v->palette + 3 * row[x], first, 3) != 0) return false;
  }
  return true;
}

}  // namespace

// Sets *frame only when it answers true, to the 0-based number of the frame whose picture is left
// in the output.
bool DecodeThumbnailFrame(Vexo* v, const uint8_t* pixels, uint32_t* frame) {
  const uint32_t tenth = v->frameCount / 10;
  if (!VexoSeekFrame(v, tenth)) return false;
  VexoDecodeFrame(v);
  if (v->readFailed) return false;
  *frame = tenth;
  if (!PlainColour(v, pixels)) return true;
  // Keep the tenth's picture and palette in case every later frame is plain too.
  const size_t bytes = size_t(v->width) * v->height;
  std::vector<uint8_t> kept(pixels, pixels + bytes);
  uint8_t palette[768];
  std::memcpy(palette, v->palette, sizeof palette);
  // A damaged later frame ends the search but is no failure: the tenth's picture was good and is
  // put back below, together with its palette.
  for (uint32_t k = tenth + 1; k < v->frameCount; ++k) {
    VexoAdvanceFrame(v);
    VexoDecodeFrame(v);
    if (v->readFailed) break;
    if (!PlainColour(v, pixels)) {
      *frame = k;
      return true;
    }
  }
  std::memcpy(const_cast<uint8_t*>(pixels), kept.data(), bytes);
  std::memcpy(v->palette, palette, sizeof palette);
  return true;
}

std::vector<uint8_t> ScaleThumbnail(const Vexo* v, const uint8_t* pixels, uint32_t size, uint32_t* width,
                                    uint32_t* height) {
  const uint32_t w = v->width, h = v->height;
  const bool wide = w >= h;
  // The shorter side is rounded to nearest and kept at 1 or more. For 640 x 480 and size 256, outH
  // is (480 * 256 + 320) / 640 = 192. The products are 64-bit so that large sides cannot overflow.
  const uint32_t outW = wide ? size : std::max<uint32_t>(1, uint32_t((uint64_t(w) * size + h / 2) / h));
  const uint32_t outH = wide ? std::max<uint32_t>(1, uint32_t((uint64_t(h) * size + w / 2) / w)) : size;
  *width = outW;
  *height = outH;
  const uint32_t step = LineStep(v);
  std::vector<uint8_t> rgb(size_t(outW) * outH * 3);
  for (uint32_t oy = 0; oy < outH; ++oy) {
    // Source lines [y0, y1) and columns [x0, x1) that this output pixel covers.
    const uint32_t y0 = uint32_t(uint64_t(oy) * h / outH);
    const uint32_t y1 = std::max(y0 + 1, uint32_t(uint64_t(oy + 1) * h / outH));
    for (uint32_t ox = 0; ox < outW; ++ox) {
      const uint32_t x0 = uint32_t(uint64_t(ox) * w / outW);
      // Going from 640 columns to 256, output column 0 covers source columns 0 and 1, and column 1
      // covers 2 to 4. When enlarging, the range could be empty; x0 + 1 keeps one source pixel in
      // it, so n is never 0 in the division below.
      const uint32_t x1 = std::max(x0 + 1, uint32_t(uint64_t(ox + 1) * w / outW));
      uint64_t sum[3] = {0, 0, 0}, n = 0;
      for (uint32_t y = y0; y < y1; ++y) {
        const uint32_t line = y - y % step;
        const uint8_t* row = pixels + size_t(line) * w;
        for (uint32_t x = x0; x < x1; ++x, ++n)
          for (int c = 0; c < 3; ++c) sum[c] += v->palette[3 * row[x] + c];
      }
      // Adding n / 2 rounds the average to nearest instead of down.
      for (int c = 0; c < 3; ++c) rgb[(size_t(oy) * outW + ox) * 3 + c] = uint8_t((sum[c] + n / 2) / n);
    }
  }
  return rgb;
}

std::string WriteThumbnailPng(const std::string& path, const std::vector<uint8_t>& rgb, uint32_t width,
                              uint32_t height) {
  // The temporary file is in the same directory as the target, so rename can replace the target in
  // one step and a failed write leaves an existing picture untouched.
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return "cannot write " + path + " (" + std::strerror(errno) + ")";
  FILE* file = fdopen(fd, "wb");
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGB;
  const bool written = file && png_image_write_to_stdio(&image, file, 0, rgb.data(), png_int_32(width * 3), nullptr);
  const std::string why = written ? "" : image.message;
  png_image_free(&image);
  // fclose also closes fd and flushes the last bytes, so its result counts as part of the write.
  // When fdopen failed there is no stream, and fd is closed directly.
  const bool closed = file ? std::fclose(file) == 0 : (close(fd), false);
  if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    // libpng's message explains a failed encode; for the other steps it is empty and errno gives
    // the reason. The text is built before remove, which may change errno.
    const std::string reason = !why.empty() ? why : std::strerror(errno);
    std::remove(temporary.c_str());
    return "cannot write " + path + " (" + reason + ")";
  }
  return "";
}
