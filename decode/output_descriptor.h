#pragma once
// The output descriptor the frame decoder writes through, and its format and mode bits.
#include <cstddef>
#include <cstdint>

// Output format word of VexoSetOutputBuffer: bit 0 bottom-up buffer, bits 30-31 the
// 16-bit pixel format (0 8-bit indices, 0x80000000 5-5-5, 0xC0000000 5-6-5).
constexpr uint32_t OUTPUT_BOTTOM_UP = 0x1;
constexpr uint32_t OUTPUT_FORMAT_MASK = 0xC0000000u;

// Mode byte bits.
constexpr uint8_t OUTPUT_MODE_VXO4 = 0x02;
constexpr uint8_t OUTPUT_MODE_16BIT = 0x80;

// Output geometry of one video and its changed-block map. The map (one byte per 16
// blocks, then a 0 byte) follows the header at OutputMap(); for 16-bit output the
// last 512 bytes of the descriptor hold palette16.
struct OutputDescriptor {
  uint8_t valid;
  uint8_t doubled;
  uint8_t mode;  // OUTPUT_MODE_VXO4, format bits 30-31 as bits 6-7
  // 1 while the map holds changes not drawn yet (a late frame's): the next decode adds
  // its changes to the map instead of replacing it.
  uint8_t mapHeld;
  uint32_t blocksPerRow;
  uint8_t* firstPixel;  // top-left pixel of decoded line 0
  uint32_t blockRows;
  int32_t nextBlockStep;  // last written line of a block -> first line of the next block
  int32_t blockSpan;      // first -> last written line of a block
  int32_t lineStep;       // between consecutive written output lines
  int32_t nextRowStep;    // end of one block row -> start of the next
  uint8_t scanFinished;
  uint8_t scanWraps;
  uint8_t scanStarted;
  uint8_t scanByte;  // the current map byte
  uint32_t width;    // picture width in pixels
  uint32_t height;   // stored height in pixels
  int32_t scanX, scanY;
  uint32_t scanPos;  // index of the current map byte
};

// Map bytes start right after the last header field.
constexpr size_t OutputMapOffset = offsetof(OutputDescriptor, scanPos) + sizeof(uint32_t);

inline uint8_t* OutputMap(OutputDescriptor* d) { return reinterpret_cast<uint8_t*>(d) + OutputMapOffset; }

inline uint32_t DirtyMapSize(uint32_t width, uint32_t height) { return width * height / 256 + 32; }
