// Opens any input as a Vexo file and decodes every frame into 8-bit and 16-bit outputs of
// both row orders, walking the changed rectangles of every frame.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "vexo/output.h"
#include "vexo/rects.h"
#include "vexo/vexo.h"

namespace {

// Bounds that keep one input fast; the decoder itself has none.
constexpr uint64_t kLargestPicture = 1u << 18;
constexpr uint32_t kMostFrames = 64;

struct Output {
  uint32_t format;  // VexoSetOutputBuffer format word
  int bytesPerPixel;
};

const Output kOutputs[] = {{0, 1}, {1, 1}, {0x80000000u, 2}, {0xC0000001u, 2}};

void DecodeAll(const uint8_t* data, size_t size, const Output& out, int rectMode) {
  Vexo* v = VexoOpenMemory(data, uint32_t(size), VEXO_NEVER_SKIP, -1);
  if (!v) return;
  const uint64_t width = v->width, height = v->height;
  // A border of 3 pixels and 2 lines around the picture catches writes outside it.
  if ((width + 6) * (height + 4) <= kLargestPicture) {
    const uint32_t pitch = uint32_t(width + 6) * out.bytesPerPixel, rows = uint32_t(height + 4);
    std::vector<uint8_t> buffer(size_t(pitch) * rows + 1);
    if (VexoSetOutputBuffer(v, 3, 2, int32_t(pitch), int32_t(rows), buffer.data(), out.format)) {
      const uint32_t frames = v->frameCount < kMostFrames ? v->frameCount + 1 : kMostFrames;
      for (uint32_t k = 0; k < frames && !v->readFailed; ++k) {
        VexoPollFrame(v);
        VexoDecodeFrame(v);
        while (VexoNextRect(v, rectMode)) {
        }
        VexoAdvanceFrame(v);
      }
    }
  }
  PlaybackStats stats;
  VexoGetPlaybackStats(v, &stats);
  VexoClose(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFF0u) return 0;
  // An exact copy: any read past the input is caught.
  std::vector<uint8_t> image(data, data + size);
  for (int i = 0; i < 4; ++i) DecodeAll(image.data(), image.size(), kOutputs[i], i % 2);
  return 0;
}
