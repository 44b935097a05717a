// Converting one rectangle: the kernel tables a converter takes its kernel from, and where
// the rectangle starts in source and destination.
#include "display/converter_kernels.h"
#include "platform/cpu_features.h"

namespace {

// A level of 0 means no level is known yet, so DetectMmx is asked; only level 2 selects the vector
// table.
bool UseVectorKernels() {
  int level = MmxLevel;
  if (level == 0) level = DetectMmx();
  return level == 2;
}

// Kernels by kind (4 and 5 are no kind), plain and vector.
constexpr int32_t kKinds = 10;
// The converter kind is the index, so this table and the vector one must keep the same order. The
// null entries at 4 and 5 make KernelForKind answer null for them, and ConvertRect then draws
// nothing.
constexpr ConvertKernel kPlainKernels[kKinds] = {CopyKernel8,
                                                 DoubleKernel8,
                                                 InterlaceKernel8,
                                                 SmoothKernel8,
                                                 nullptr,
                                                 nullptr,
                                                 LookupKernel16,
                                                 DoubleKernel16,
                                                 InterlaceKernel16,
                                                 SmoothKernel16};
// Kinds 0, 3, 6 and 9 have no vector variant and repeat the plain kernel.
constexpr ConvertKernel kVectorKernels[kKinds] = {CopyKernel8,
                                                  DoubleKernel8Mmx,
                                                  InterlaceKernel8Mmx,
                                                  SmoothKernel8,
                                                  nullptr,
                                                  nullptr,
                                                  LookupKernel16,
                                                  DoubleKernel16Mmx,
                                                  InterlaceKernel16Mmx,
                                                  SmoothKernel16};

// Byte offset of the rectangle's first output pixel from the frame's top-left one.
ptrdiff_t DestinationOffset(int32_t kind, ptrdiff_t pitch, ptrdiff_t x, ptrdiff_t y) {
  // x and y count frame pixels, not output pixels, so doubling and pixel size are both applied
  // here. Kind 7 with pitch 1600, x 10 and y 5 gives 2 * 5 * 1600 + 4 * 10 = 16040 bytes.
  if (kind == 0) return y * pitch + x;
  if (kind <= 3) return 2 * (y * pitch + x);
  if (kind == 6) return y * pitch + 2 * x;
  return 2 * y * pitch + 4 * x;
}

}  // namespace

ConvertKernel KernelForKind(int32_t kind) {
  if (kind < 0 || kind >= kKinds) return nullptr;
  return UseVectorKernels() ? kVectorKernels[kind] : kPlainKernels[kind];
}

void ConvertRect(const PixelConverter* converter, void* dst, int32_t dstPitch, int32_t dstX, int32_t dstY,
                 const uint8_t* src, int32_t srcPitch, int32_t srcX, int32_t srcY, int32_t width, int32_t height) {
  // An empty or negative size must not reach a kernel.
  if (width <= 0 || height <= 0) return;
  const ConvertKernel kernel = converter->kernel;
  if (!kernel) return;
  // Source pixels are one byte each, so srcX is added unscaled. The multiplication is done in
  // ptrdiff_t, which keeps it signed and lets a negative pitch step upwards through memory.
  const uint8_t* in = src + ptrdiff_t{srcY} * srcPitch + srcX;
  uint8_t* out = static_cast<uint8_t*>(dst) + DestinationOffset(converter->kind, dstPitch, dstX, dstY);
  kernel(converter, out, dstPitch, in, srcPitch, width, height);
}
