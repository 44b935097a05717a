// Attaching an output buffer to a video: the picture's fit checked, the descriptor sized and made.
#include <cstring>

#include "platform/aligned_alloc.h"
#include "vexo/memory.h"
#include "vexo/output.h"
#include "vexo/vexo.h"

namespace {

// Ties a video to a caller's pixel buffer by building the descriptor that holds the first pixel
// and the steps between lines, blocks and rows. VexoSetOutputBuffer checks the fit, reuses or
// replaces the descriptor, and keeps the 16-bit colour table in the same allocation. That is why
// releasing the descriptor must also clear palette16, which points into it.
void ReleaseOutput(Vexo* vexo) {
  VexoFree(vexo, vexo->output, vexo->outputSize);
  vexo->output = nullptr;
  vexo->outputSize = 0;
  vexo->palette16 = nullptr;
}

// Whether every line and column the picture's blocks cover lies inside the buffer.
bool PictureFits(int32_t x, int32_t y, int32_t pitch, int32_t bufferHeight, uint32_t bytesPerPixel,
                 uint32_t blocksPerRow, uint32_t blockRows, bool interlaced, bool doubled) {
  if (x < 0 || y < 0 || pitch <= 0 || bufferHeight <= 0) return false;
  if (int64_t(pitch) * 16 > INT32_MAX) return false;  // block steps are 32-bit
  if (blocksPerRow == 0 || blockRows == 0) return true;
  int64_t lastByte = (int64_t(x) + 4 * int64_t(blocksPerRow)) * bytesPerPixel;
  int64_t lines = 4 * int64_t(blockRows);
  // For 60 block rows at y = 0 the last line is 239 plain, 478 interlaced (every other line) and
  // 479 doubled.
  int64_t lastLine = interlaced ? y + 2 * lines - 2 : doubled ? y + 2 * lines - 1 : y + lines - 1;
  return lastByte <= pitch && lastLine < bufferHeight;
}

}  // namespace

uint32_t OutputDescriptorSize(uint32_t width, uint32_t storedHeight, int sixteenBit) {
  // Blocks are counted in groups of 16, rounded up: 320 x 240 has 80 * 60 = 4800 blocks, so 300
  // groups.
  uint64_t groups = (uint64_t(width / 4) * (storedHeight / 4) + 15) / 16;
  uint64_t needed = (OutputMapOffset + groups + 1 + 3) & ~uint64_t(3);
  uint64_t size = (DirtyMapSize(width, storedHeight) + 35) & ~3u;
  if (size < needed) size = needed;
  if (sixteenBit) size += 512;
  return size > 0x7FFFFFFF ? 0 : uint32_t(size);
}

int VexoSetOutputBuffer(Vexo* vexo, int32_t x, int32_t y, int32_t pitch, int32_t bufferHeight, void* buffer,
                        uint32_t format) {
  if (!vexo) return 0;
  if (!buffer) {
    ReleaseOutput(vexo);
    return 0;
  }
  const bool interlaced = vexo->flags & VEXO_INTERLACED;
  const bool doubled = vexo->flags & VEXO_DOUBLED;
  const uint32_t storedHeight = interlaced || doubled ? vexo->height / 2 : vexo->height;
  // 0x80000000 5-5-5, 0xC0000000 5-6-5; without bit 31 the output is 8-bit.
  if (!(format & 0x80000000u)) format &= ~OUTPUT_FORMAT_MASK;
  const bool sixteen = format & OUTPUT_FORMAT_MASK;
  const uint32_t bytesPerPixel = sixteen ? 2 : 1;
  const uint32_t blocksPerRow = vexo->width / 4, blockRows = storedHeight / 4;
  const uint32_t needed = OutputDescriptorSize(vexo->width, storedHeight, sixteen);
  if (needed == 0 ||
      !PictureFits(x, y, pitch, bufferHeight, bytesPerPixel, blocksPerRow, blockRows, interlaced, doubled)) {
    ReleaseOutput(vexo);
    return 0;
  }

  OutputDescriptor* old = nullptr;
  if (!vexo->output || !vexo->output->valid || vexo->outputSize < needed) {
    old = vexo->output;
    // The old size is taken off before the new one is counted, so the peak does not include both.
    UncountVexoMemory(vexo, vexo->outputSize);
    vexo->outputSize = 0;
    vexo->output = static_cast<OutputDescriptor*>(VexoAlloc(vexo, needed));
    if (!vexo->output) {
      FreeAligned(old);
      vexo->palette16 = nullptr;
      return 0;
    }
    std::memset(vexo->output, 0, needed);
    vexo->outputSize = needed;
  }
  OutputDescriptor* d = vexo->output;

  if (sixteen) {
    // The table of 256 two-byte colours fills the last 512 of the needed bytes. In a reused,
    // larger descriptor its place can shift and overlap the old one, hence memmove.
    uint16_t* colours = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(d) + needed - 512);
    if (vexo->palette16 && vexo->palette16 != colours) std::memmove(colours, vexo->palette16, 512);
    vexo->palette16 = colours;
  } else {
    vexo->palette16 = nullptr;
  }
  // Freed only now because palette16 may have pointed into the old descriptor until the copy.
  FreeAligned(old);
  vexo->outputX = x;
  vexo->outputY = y;

  const bool bottomUp = format & OUTPUT_BOTTOM_UP;
  const int32_t linesPerBlock = doubled ? 8 : 4;
  int32_t lineStep = interlaced ? 2 * pitch : pitch;
  if (bottomUp) lineStep = -lineStep;
  // Bottom-up buffers start at the far end with a negative step: height 480 and y = 0 give row
  // 479.
  const int32_t row = bottomUp ? bufferHeight - 1 - y : y;
  const int32_t blockBytes = 4 * int32_t(bytesPerPixel);

  d->valid = 1;
  d->doubled = doubled ? 1 : 0;
  d->mode = uint8_t((VexoVersion(vexo->signature) == 4 ? OUTPUT_MODE_VXO4 : 0) | ((format & OUTPUT_FORMAT_MASK) >> 24));
  d->firstPixel = static_cast<uint8_t*>(buffer) + int64_t(row) * pitch + int64_t(x) * bytesPerPixel;
  d->blocksPerRow = blocksPerRow;
  d->blockRows = blockRows;
  // With pitch 640, 8-bit pixels and 80 plain blocks per row, blockSpan is 1920 and nextBlockStep
  // -1916, from a block's last line to the next block's first. nextRowStep is 2560 - 320 = 2240,
  // from past the row's end to the next row's start.
  d->blockSpan = (linesPerBlock - 1) * lineStep;
  d->nextBlockStep = blockBytes - d->blockSpan;
  d->lineStep = lineStep;
  d->nextRowStep = linesPerBlock * lineStep - int32_t(blocksPerRow) * blockBytes;
  // The scan covers the whole blocks, the ones the map describes.
  d->width = 4 * blocksPerRow;
  d->height = 4 * blockRows;
  return 1;
}
