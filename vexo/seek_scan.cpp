// Pictures for seeking made ahead of playing, in the caller's idle time.
#include "vexo/seek_scan.h"

#include <algorithm>
#include <cstring>

#include "decode/frame_decode.h"
#include "decode/palette.h"
#include "platform/timer.h"
#include "vexo/memory.h"
#include "vexo/output.h"
#include "vexo/read_ahead.h"
#include "vexo/seek.h"
#include "vexo/sound_seek.h"

namespace {

uint32_t OutputBytes(const Vexo* v) { return OutputDescriptorSize(v->output->width, v->output->height, 0); }

uint32_t FrameBufferBytes(const Vexo* v) { return v->ringStart ? v->largestFrame + 8 : 0; }

// A descriptor drawing into the scan's picture: the output's blocks and pixel format,
// its stored lines packed one after another.
void DescribePicture(const Vexo* v, const VexoSeekState* s, SeekScan* scan) {
  OutputDescriptor* d = scan->output;
  const OutputDescriptor* out = v->output;
  const int32_t blockBytes = (s->mode & OUTPUT_MODE_16BIT) ? 8 : 4;
  const int32_t line = int32_t(s->lineBytes);
  d->valid = 1;
  d->mode = s->mode;
  d->blocksPerRow = out->blocksPerRow;
  d->blockRows = out->blockRows;
  d->firstPixel = scan->picture;
  d->lineStep = line;
  d->blockSpan = 3 * line;
  d->nextBlockStep = blockBytes - d->blockSpan;
  d->nextRowStep = 4 * line - int32_t(out->blocksPerRow) * blockBytes;
  d->width = out->width;
  d->height = out->height;
}

// Frame f's bytes: in memory when preloaded, else read into the scan's buffer.
const uint8_t* FrameBytes(Vexo* v, VexoSeekState* s, SeekScan* scan, uint32_t f) {
  if (!v->ringStart) return v->frameBuffer + s->frameOffsets[f];
  const uint32_t length = FrameLength(v, f);
  if (length > scan->frameBufferBytes) return nullptr;
  return ReadStoredBytes(v, s, f, 0, scan->frameBytes, length) ? scan->frameBytes : nullptr;
}

void StartFrom(SeekScan* scan, const SeekSnapshot* snapshot, uint32_t frame) {
  std::memcpy(scan->palette, snapshot->palette, sizeof scan->palette);
  scan->paletteReceived = snapshot->paletteReceived;
  std::memcpy(scan->picture, snapshot + 1, scan->pictureBytes);
  scan->frame = frame;
}

// Where the scan starts: the snapshot nearest before the playing position (the frames
// ahead of it are where jumps go next), else frame 0.
void ChooseStart(const Vexo* v, const VexoSeekState* s, SeekScan* scan) {
  for (uint32_t slot = std::min(v->currentFrame / s->interval, s->slotCount - 1); slot > 0; --slot) {
    if (s->snapshots[slot]) return StartFrom(scan, s->snapshots[slot], slot * s->interval);
  }
}

// Skips over the part of the grid that is held already: the scan goes on from the last
// snapshot of an unbroken run after its position.
void SkipHeldSnapshots(VexoSeekState* s, SeekScan* scan) {
  uint32_t slot = scan->frame / s->interval + 1;
  const SeekSnapshot* last = nullptr;
  for (; slot < s->slotCount && s->snapshots[slot]; ++slot) last = s->snapshots[slot];
  if (last) StartFrom(scan, last, (slot - 1) * s->interval);
}

// Past the end: again from frame 0 for the grid points before where the scan started.
bool GridComplete(const Vexo* v, const VexoSeekState* s, SeekScan* scan) {
  if (s->snapshotCount >= (v->frameCount - 1) / s->interval || scan->fromStart) return true;
  scan->fromStart = 1;
  scan->frame = 0;
  scan->paletteReceived = 0;
  std::memset(scan->palette, 0, sizeof scan->palette);
  std::memset(scan->picture, 0, scan->pictureBytes);
  return false;
}

SeekScan* MakeScan(Vexo* v, VexoSeekState* s) {
  auto* scan = static_cast<SeekScan*>(VexoAlloc(v, sizeof(SeekScan)));
  if (!scan) return nullptr;
  std::memset(scan, 0, sizeof *scan);
  s->scan = scan;
  s->memory += sizeof *scan;
  scan->pictureBytes = s->lineBytes * s->lines;
  scan->outputBytes = OutputBytes(v);
  scan->frameBufferBytes = FrameBufferBytes(v);
  scan->picture = static_cast<uint8_t*>(VexoAlloc(v, scan->pictureBytes));
  scan->output = static_cast<OutputDescriptor*>(VexoAlloc(v, scan->outputBytes));
  scan->frameBytes = scan->frameBufferBytes ? static_cast<uint8_t*>(VexoAlloc(v, scan->frameBufferBytes)) : nullptr;
  s->memory += scan->pictureBytes + scan->outputBytes + scan->frameBufferBytes;
  if (!scan->picture || !scan->output || (scan->frameBufferBytes && !scan->frameBytes)) {
    ReleaseSeekScan(v, s);
    return nullptr;
  }
  std::memset(scan->picture, 0, scan->pictureBytes);
  std::memset(scan->output, 0, scan->outputBytes);
  DescribePicture(v, s, scan);
  ChooseStart(v, s, scan);
  scan->fromStart = scan->frame == 0;
  return scan;
}

// Decodes frame f into the scan's picture; false when it cannot be read or is malformed
// (playing stops there too, so the scan ends).
bool ScanFrame(Vexo* v, VexoSeekState* s, SeekScan* scan, uint32_t f) {
  const uint8_t* data = FrameBytes(v, s, scan, f);
  if (!data) return false;
  const uint8_t* end = data + FrameLength(v, f);
  if (v->frameTypes[f] & 1) {
    const uint32_t size = data < end ? 4u * data[0] : 0;
    if (size == 0 || size > uint32_t(end - data)) return false;
    ApplyPaletteChunk(scan->palette, data, size);
    scan->paletteReceived = 1;
  }
  uint8_t* chunks[7];
  std::memcpy(chunks, v->soundChunks, sizeof chunks);
  const uint8_t* video = LocateChunks(v, f, const_cast<uint8_t*>(data));
  if (video && s->soundKnown == f) NoteFrameSound(v, s, f + 1);
  std::memcpy(v->soundChunks, chunks, sizeof chunks);
  if (!video) return false;

  if (s->mode & OUTPUT_MODE_16BIT) {
    if (scan->paletteReceived) {
      if ((s->mode >> 6) == 2) PaletteTo555(scan->colours, scan->palette);
      if ((s->mode >> 6) == 3) PaletteTo565(scan->colours, scan->palette);
    }
    SetDecoderColours(scan->colours);
  }
  const char* reason = nullptr;
  return DecodeVideoFrame(video, size_t(end - video), v->trees, scan->output, &reason) != 0;
}

}  // namespace

uint64_t SeekScanBytes(const Vexo* v, uint32_t lineBytes, uint32_t lines) {
  if (!v->output) return 0;
  return sizeof(SeekScan) + uint64_t(lineBytes) * lines + OutputBytes(v) + FrameBufferBytes(v);
}

void ReleaseSeekScan(Vexo* v, VexoSeekState* s) {
  SeekScan* scan = s->scan;
  if (!scan) return;
  VexoFree(v, scan->picture, scan->pictureBytes);
  VexoFree(v, scan->output, scan->outputBytes);
  VexoFree(v, scan->frameBytes, scan->frameBufferBytes);
  s->memory -= sizeof *scan + scan->pictureBytes + scan->outputBytes + scan->frameBufferBytes;
  VexoFree(v, scan, sizeof *scan);
  s->scan = nullptr;
}

int VexoPrepareSeeking(Vexo* v, uint32_t milliseconds) {
  // A simulated slow device has no bandwidth to spare for reading the file twice.
  if (!v || v->readFailed || v->readSpeed || !v->output) return 0;
  VexoSeekState* s = SeekStateOf(v);
  if (!s || s->scanEnded || !SeekGeometryCurrent(v, s)) return 0;
  SeekScan* scan = s->scan ? s->scan : MakeScan(v, s);
  if (!scan) {
    s->scanEnded = 1;
    return 0;
  }
  // The scan's reads are not playing's: the statistics keep counting playing's alone.
  const uint32_t bytesRead = v->bytesRead, readTime = v->readTime;
  const uint32_t t0 = ReadMillisecondTimer();
  bool failed = false;
  for (;;) {
    if (scan->frame % s->interval == 0)
      StoreSnapshot(v, s, scan->frame, scan->palette, scan->paletteReceived, scan->picture, s->lineBytes);
    SkipHeldSnapshots(s, scan);
    const uint32_t f = scan->frame;
    if (f + 1 >= v->frameCount) {
      scan->frame = v->frameCount;
      if (GridComplete(v, s, scan)) break;
      continue;
    }
    if (!ScanFrame(v, s, scan, f)) {
      failed = true;
      break;
    }
    scan->frame = f + 1;
    if (ReadMillisecondTimer() - t0 >= milliseconds) break;
  }
  v->bytesRead = bytesRead;
  v->readTime = readTime;
  ResumeRingReading(v);
  if (!failed && scan->frame < v->frameCount) return 1;
  ReleaseSeekScan(v, s);
  s->scanEnded = 1;
  return 0;
}
