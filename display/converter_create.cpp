// Creating, re-formatting and freeing converters; the kind follows from the format word.
#include <cstring>

#include "display/pixel_converter.h"
#include "platform/aligned_alloc.h"

namespace {

// Rounds up to a multiple of 32: 33 becomes 64, while 768 stays 768.
constexpr uint32_t RoundUp32(uint32_t n) { return (n + 31) & ~31u; }

bool WantsDepth16(uint32_t format) { return (format & FORMAT_DEPTH_BITS) != 0; }
bool WantsSmoothing(uint32_t format) { return (format & FORMAT_SMOOTH) != 0; }

}  // namespace

// When several scaling flags are set, smoothing wins over interlacing and interlacing over plain
// doubling. A 16-bit format with FORMAT_SMOOTH gives 6 + 3 = 9. The result indexes the kernel
// tables in convert_rect.cpp.
int32_t ConverterKind(uint32_t format) {
  int32_t kind = WantsDepth16(format) ? 6 : 0;
  if (format & FORMAT_SMOOTH) return kind + 3;
  if (format & FORMAT_INTERLACE) return kind + 2;
  if (format & FORMAT_2X) return kind + 1;
  return kind;
}

// The record and its tables share one block, in the order record, lookup, palette, blend. An area
// the format does not need has size 0 and its pointer stays null, which later calls test to learn
// what this converter can do.
PixelConverter* CreateConverter(uint32_t format) {
  const bool depth16 = WantsDepth16(format), smoothing = WantsSmoothing(format);
  const uint32_t recordSize = RoundUp32(sizeof(PixelConverter));
  const uint32_t lookupSize = depth16 ? 256 * sizeof(uint16_t) : 0;
  const uint32_t paletteSize = depth16 || smoothing ? RoundUp32(768) : 0;
  const uint32_t blendSize = smoothing ? kBlendEntries * (depth16 ? 2 : 1) : 0;
  const uint32_t total = recordSize + lookupSize + paletteSize + blendSize;

  uint8_t* block = static_cast<uint8_t*>(AllocAligned(total));
  if (!block) return nullptr;
  std::memset(block, 0, total);
  PixelConverter* c = reinterpret_cast<PixelConverter*>(block);
  uint8_t* area = block + recordSize;
  if (lookupSize) c->lookup16 = reinterpret_cast<uint16_t*>(area);
  area += lookupSize;
  if (paletteSize) c->palette = area;
  area += paletteSize;
  if (blendSize) c->blend = area;
  c->format = format;
  c->kind = ConverterKind(format);
  c->kernel = KernelForKind(c->kind);
  // The stored palette starts zeroed, so an all-black first palette would compare equal and be
  // skipped; the flag makes SetConverterPalette take it and build the tables.
  c->forceNextPalette = 1;
  return c;
}

// Tables are allocated only at creation, so a format that needs an absent one is refused with 0
// before anything is changed. A converter created without smoothing, for example, cannot be
// switched to it.
int SetConverterFormat(PixelConverter* converter, uint32_t format) {
  if (WantsDepth16(format) && !converter->lookup16) return 0;
  if (WantsSmoothing(format) && !converter->blend) return 0;
  const uint32_t old = converter->format;
  // Coming from 8 bits also counts as a change, because the old format then does not tell which
  // packing the tables hold.
  if (WantsDepth16(format) && (!WantsDepth16(old) || IsFormat565(format) != IsFormat565(old))) {
    // The 16-bit tables may hold pixels of another packing: mark them stale.
    converter->lookupVersion = converter->paletteVersion - 1;
    converter->blendVersion = converter->paletteVersion - 1;
  }
  converter->kind = ConverterKind(format);
  converter->kernel = KernelForKind(converter->kind);
  converter->format = format;
  // The rebuild reads kind and format, so both must be set before it.
  RebuildConverterTables(converter);
  return 1;
}

// The tables lie in the converter's own block and go with it; null is accepted.
void FreeConverter(PixelConverter* converter) {
  if (converter) FreeAligned(converter);
}
