#pragma once
// The pixel converter: 8-bit frames into the screen's format and size, its format word and palette layouts.
#include <cstddef>
#include <cstdint>

// Format word of a converter: size bits in the low nibble, output depth in the top two bits.
constexpr uint32_t FORMAT_1X = 1;
constexpr uint32_t FORMAT_2X = 2;
constexpr uint32_t FORMAT_SMOOTH = 4;
constexpr uint32_t FORMAT_INTERLACE = 8;
constexpr uint32_t FORMAT_555 = 0x80000000u;
constexpr uint32_t FORMAT_565 = 0xC0000000u;
constexpr uint32_t FORMAT_DEPTH_BITS = 0xC0000000u;  // either set: 16-bit output

// 16-bit output packs 5-6-5 only with both depth bits; any other 16-bit word packs 5-5-5.
constexpr bool IsFormat565(uint32_t format) { return (format & FORMAT_DEPTH_BITS) == FORMAT_565; }

// PaletteLayout bits: how the entries of a palette lie in memory.
constexpr uint32_t PALETTE_SPACED = 1;      // every component followed by a skipped byte
constexpr uint32_t PALETTE_SWAPPED = 2;     // blue, green, red
constexpr uint32_t PALETTE_FOUR_BYTE = 4;   // 4-byte entries
constexpr uint32_t PALETTE_SKIP_FIRST = 8;  // with PALETTE_FOUR_BYTE: components in bytes 1-3

constexpr uint32_t kBlendEntries = 256 * 256;

struct PixelConverter;

// Converts the rows of one rectangle (converter_kernels.h). out is the first output pixel of
// the rectangle, outPitch the bytes from one output row to the next; doubling kernels move
// two output rows per source row.
using ConvertKernel = void (*)(const PixelConverter* converter, uint8_t* out, ptrdiff_t outPitch, const uint8_t* in,
                               ptrdiff_t inPitch, int32_t width, int32_t height);

// Converts rectangles of an 8-bit frame into the screen's format and size.
// The record and its tables are one AllocAligned block.
struct PixelConverter {
  uint32_t format;
  uint8_t* palette;    // 768 bytes (r, g, b); 16-bit output or smoothing, else null
  void* blend;         // 256 x 256 uint8_t (8-bit output) or uint16_t (16-bit); smoothing only
  uint16_t* lookup16;  // 256 pixels; 16-bit output only
  int32_t kind;
  uint32_t paletteVersion;
  uint32_t lookupVersion;
  uint32_t blendVersion;
  int32_t blendDepth;
  int32_t forceNextPalette;
  ConvertKernel kernel;  // chosen with the kind, plain or vector as the processor allows
};

// converter_create.cpp: the record's life and format.
// 0-3 for 8-bit output, 6-9 for 16-bit: +1 doubled, +2 interlaced, +3 smoothed.
int32_t ConverterKind(uint32_t format);
PixelConverter* CreateConverter(uint32_t format);
int SetConverterFormat(PixelConverter* converter, uint32_t format);
void FreeConverter(PixelConverter* converter);

// converter_palette.cpp: taking in a palette of any layout.
void SetConverterPalette(PixelConverter* converter, const void* palette, uint32_t layout);

// converter_tables.cpp: the lookup and blend tables brought up to date with the palette.
void RebuildConverterTables(PixelConverter* converter);

// describe_converter.cpp: buffer holds at least 31 bytes.
char* DescribeConverter(const PixelConverter* converter, char* buffer);

// convert_rect.cpp: the kernel of a kind, from the plain or the vector table as the
// processor allows at the time of the call (null for no kind).
ConvertKernel KernelForKind(int32_t kind);
// dst is where the frame's top-left pixel lands; dstX, dstY, srcX, srcY,
// width, height in source pixels.
void ConvertRect(const PixelConverter* converter, void* dst, int32_t dstPitch, int32_t dstX, int32_t dstY,
                 const uint8_t* src, int32_t srcPitch, int32_t srcX, int32_t srcY, int32_t width, int32_t height);
