// Converting one rectangle: where it starts in source and destination, and which kernel runs.
#include "display/converter_kernels.h"
#include "platform/cpu_features.h"

namespace {

bool UseVectorKernels() {
  int level = MmxLevel;
  if (level == 0) level = DetectMmx();
  return level == 2;
}

ConvertKernel KernelFor(int32_t kind) {
  switch (kind) {
    case 0: return CopyKernel8;
    case 1: return UseVectorKernels() ? DoubleKernel8Mmx : DoubleKernel8;
    case 2: return UseVectorKernels() ? InterlaceKernel8Mmx : InterlaceKernel8;
    case 3: return SmoothKernel8;
    case 6: return LookupKernel16;
    case 7: return UseVectorKernels() ? DoubleKernel16Mmx : DoubleKernel16;
    case 8: return UseVectorKernels() ? InterlaceKernel16Mmx : InterlaceKernel16;
    case 9: return SmoothKernel16;
    default: return nullptr;
  }
}

// Byte offset of the rectangle's first output pixel from the frame's top-left one.
ptrdiff_t DestinationOffset(int32_t kind, ptrdiff_t pitch, ptrdiff_t x, ptrdiff_t y) {
  if (kind == 0) return y * pitch + x;
  if (kind <= 3) return 2 * (y * pitch + x);
  if (kind == 6) return y * pitch + 2 * x;
  return 2 * y * pitch + 4 * x;
}

}  // namespace

void ConvertRect(const PixelConverter* converter, void* dst, int32_t dstPitch, int32_t dstX, int32_t dstY,
                 const uint8_t* src, int32_t srcPitch, int32_t srcX, int32_t srcY, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  const ConvertKernel kernel = KernelFor(converter->kind);
  if (!kernel) return;
  const uint8_t* in = src + ptrdiff_t{srcY} * srcPitch + srcX;
  uint8_t* out = static_cast<uint8_t*>(dst) + DestinationOffset(converter->kind, dstPitch, dstX, dstY);
  kernel(converter, out, dstPitch, in, srcPitch, width, height);
}
