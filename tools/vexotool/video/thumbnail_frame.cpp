// Choosing and decoding the frame of a thumbnail.
#include "tools/vexotool/video/thumbnail_frame.h"

#include <cstring>
#include <vector>

#include "vexo/seek.h"

namespace {

// The output lines the decoder writes: every other one of an interlaced picture.
uint32_t LineStep(const Vexo* v) { return (v->flags & VEXO_INTERLACED) ? 2 : 1; }

// Compares palette colours, not just indices, so two indices holding the same RGB triple count as
// one colour. Lines that an interlaced decode leaves unwritten are skipped, since whatever they
// hold would otherwise affect the answer.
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

bool DecodeThumbnailFrame(Vexo* v, uint8_t* pixels) {
  if (!VexoSeekFrame(v, v->frameCount / 10)) return false;
  VexoDecodeFrame(v);
  if (v->readFailed) return false;
  if (PlainColour(v, pixels)) {
    const size_t bytes = size_t(v->width) * v->height;
    // Later decodes change both the output and the palette, so both are kept: the pixels are only
    // indices and would take wrong colours under another frame's palette.
    const std::vector<uint8_t> kept(pixels, pixels + bytes);
    uint8_t palette[768];
    std::memcpy(palette, v->palette, sizeof palette);
    bool found = false;
    // The bound is checked before advancing, so the last frame tried is frameCount - 1, counting
    // from 0.
    while (!found && v->currentFrame + 1 < v->frameCount) {
      VexoAdvanceFrame(v);
      VexoDecodeFrame(v);
      if (v->readFailed) break;
      found = !PlainColour(v, pixels);
    }
    if (!found) {
      std::memcpy(pixels, kept.data(), bytes);
      std::memcpy(v->palette, palette, sizeof palette);
    }
  }
  return true;
}
