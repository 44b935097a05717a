/*
 * Turns palette indices into packed RGB, repeating each source pixel along its row and then
 * copying the finished row to the ones below it.
 */
#include "tools/vexotool/export/scaled_picture.h"

#include <cstring>

void ScalePicture(const uint8_t* indices, uint32_t width, uint32_t height, const uint8_t* palette, uint32_t scale,
                  ScaledPicture* out) {
  out->width = width * scale;
  out->height = height * scale;
  const size_t rowBytes = size_t(out->width) * 3;
  // Resized on each call, so one ScaledPicture can serve pictures of different sizes.
  out->rgb.resize(rowBytes * out->height);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* in = indices + size_t(y) * width;
    uint8_t* row = out->rgb.data() + size_t(y) * scale * rowBytes;
    uint8_t* p = row;
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* colour = palette + 3 * in[x];
      for (uint32_t i = 0; i < scale; ++i, p += 3) std::memcpy(p, colour, 3);
    }
    for (uint32_t i = 1; i < scale; ++i) std::memcpy(row + i * rowBytes, row, rowBytes);
  }
}
