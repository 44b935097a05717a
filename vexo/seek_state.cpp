// The seek state of a video: its snapshots, frame offsets and sound positions, and the
// hooks that keep them while the video plays.
#include "vexo/seek_state.h"

#include <cstring>

#include "platform/timer.h"
#include "platform/win32/win32_kernel.h"
#include "vexo/memory.h"
#include "vexo/output.h"
#include "vexo/read_ahead.h"
#include "vexo/seek_scan.h"
#include "vexo/sound_seek.h"

namespace {

// Snapshots at least this far apart, in seconds of video (denser ones cost memory and
// copying without making a jump noticeably faster).
constexpr uint32_t kMinimumSpacingSeconds = 2;

uint32_t StoredFrames(const Vexo* v) { return v->frameCount + (v->videoFlags & VIDEO_RING_FRAME); }

uint8_t* StoredLine(const VexoSeekState* s, uint32_t r) {
  return s->firstPixel + int64_t(r) * s->lineStep * (s->doubled ? 2 : 1);
}

void FreeSnapshots(Vexo* v, VexoSeekState* s) {
  if (!s->snapshots) return;
  for (uint32_t i = 0; i < s->slotCount; ++i) VexoFree(v, s->snapshots[i], s->snapshotBytes);
  // snapshotCount has to match the non-null slots, and snapshotBytes the size they were allocated
  // with, or the memory count drifts.
  s->memory -= s->snapshotCount * s->snapshotBytes;
  s->snapshotCount = 0;
  VexoFree(v, s->snapshots, s->slotCount * sizeof(SeekSnapshot*));
  s->memory -= s->slotCount * uint32_t(sizeof(SeekSnapshot*));
  s->snapshots = nullptr;
  s->slotCount = 0;
}

// Sizes the snapshot grid for the current output; no grid when there is no output or a
// single picture does not fit the budget.
void MakeGrid(Vexo* v, VexoSeekState* s) {
  // The old grid goes first: freeing it needs the old slotCount and snapshotBytes, and the budget
  // below is worked out from what s->memory still holds.
  FreeSnapshots(v, s);
  ReleaseSeekScan(v, s);
  s->scanEnded = 0;
  s->pictureExact = 0;
  const OutputDescriptor* d = v->output;
  s->firstPixel = d ? d->firstPixel : nullptr;
  s->lineStep = d ? d->lineStep : 0;
  s->mode = d ? d->mode : 0;
  s->doubled = d ? d->doubled : 0;
  // The geometry above is recorded even when no grid follows, so SeekGeometryCurrent does not
  // rebuild for the same valid descriptor.
  if (!d || !d->valid || v->frameCount < 2) return;
  s->lineBytes = d->width * ((d->mode & OUTPUT_MODE_16BIT) ? 2 : 1);
  s->lines = d->height;
  const uint64_t picture = uint64_t(s->lineBytes) * s->lines + sizeof(SeekSnapshot);
  // Room for the scan's own buffers is set aside before the snapshots get the rest of the budget.
  const uint64_t held = s->memory + SeekScanBytes(v, s->lineBytes, s->lines);
  const uint64_t room = SEEK_MEMORY_BUDGET > held ? SEEK_MEMORY_BUDGET - held : 0;
  const uint64_t most = room / (picture + sizeof(SeekSnapshot*));
  if (picture > 0x7FFFFFFF || most == 0) return;
  uint32_t spacing = v->frameTime ? kMinimumSpacingSeconds * 100000 / v->frameTime : 1;
  if (spacing < 1) spacing = 1;
  // Rounded up, so the grid cannot ask for more pictures than fit. With 1000 frames, room for 40
  // and a frameTime of 10000, needed is 25 and spacing 20: the interval becomes 25, with 1000 / 25
  // + 1 = 41 slots. The first and last of those stay empty, because StoreSnapshot refuses frames 0
  // and 1000.
  const uint64_t needed = (v->frameCount + most - 1) / most;
  s->interval = needed > spacing ? uint32_t(needed) : spacing;
  s->slotCount = v->frameCount / s->interval + 1;
  s->snapshots = static_cast<SeekSnapshot**>(VexoAlloc(v, s->slotCount * sizeof(SeekSnapshot*)));
  if (!s->snapshots) {
    s->slotCount = 0;
    return;
  }
  s->memory += s->slotCount * uint32_t(sizeof(SeekSnapshot*));
  std::memset(s->snapshots, 0, s->slotCount * sizeof(SeekSnapshot*));
  s->snapshotBytes = uint32_t(picture);
}

}  // namespace

VexoSeekState* SeekStateOf(Vexo* v) {
  if (v->seek) return v->seek;
  auto* s = static_cast<VexoSeekState*>(VexoAlloc(v, sizeof(VexoSeekState)));
  if (!s) return nullptr;
  std::memset(s, 0, sizeof *s);
  s->memory = sizeof *s;
  s->frameSlots = StoredFrames(v) + 1;
  s->frameOffsets = static_cast<uint32_t*>(VexoAlloc(v, s->frameSlots * 4));
  if (!s->frameOffsets) {
    VexoFree(v, s, sizeof *s);
    return nullptr;
  }
  s->memory += s->frameSlots * 4;
  // Running sum of the frame lengths: lengths 100, 250 and 80 give offsets 0, 100, 350 and, as the
  // end entry, 430.
  uint64_t at = 0;
  for (uint32_t k = 0; k + 1 < s->frameSlots; ++k) {
    s->frameOffsets[k] = uint32_t(at);
    at += FrameLength(v, k);
  }
  s->frameOffsets[s->frameSlots - 1] = uint32_t(at);
  // Set before the sound index is made, because ReleaseSeekState finds the state through v->seek
  // when that step fails.
  v->seek = s;
  if (!MakeSoundIndex(v, s)) {
    ReleaseSeekState(v);
    return nullptr;
  }
  // A missing grid is no failure: the state is still returned, with its frame offsets and sound
  // index.
  MakeGrid(v, s);
  return s;
}

void ReleaseSeekState(Vexo* v) {
  VexoSeekState* s = v->seek;
  if (!s) return;
  FreeSnapshots(v, s);
  ReleaseSeekScan(v, s);
  for (uint32_t*& p : s->soundPosition) {
    VexoFree(v, p, s->frameSlots * 4);
    p = nullptr;
  }
  VexoFree(v, s->frameOffsets, s->frameSlots * 4);
  VexoFree(v, s, sizeof *s);
  v->seek = nullptr;
}

// The result tells whether a snapshot grid exists, not whether the geometry matched. A mismatch
// goes through MakeGrid, which drops the held snapshots and clears pictureExact.
bool SeekGeometryCurrent(Vexo* v, VexoSeekState* s) {
  const OutputDescriptor* d = v->output;
  const bool same = d ? d->firstPixel == s->firstPixel && d->lineStep == s->lineStep && d->mode == s->mode &&
                            d->doubled == s->doubled && d->valid
                      : !s->firstPixel;
  if (!same) MakeGrid(v, s);
  return s->snapshots != nullptr;
}

void StoreSnapshot(Vexo* v, VexoSeekState* s, uint32_t k, const uint8_t* palette, int32_t paletteReceived,
                   const uint8_t* firstLine, int64_t step) {
  if (!s->snapshots || k == 0 || k >= v->frameCount || k % s->interval) return;
  SeekSnapshot*& slot = s->snapshots[k / s->interval];
  if (slot) return;
  slot = static_cast<SeekSnapshot*>(VexoAlloc(v, s->snapshotBytes));
  // A failed allocation leaves the slot null, so a later pass over the same frame can try again.
  if (!slot) return;
  s->memory += s->snapshotBytes;
  s->snapshotCount += 1;
  std::memcpy(slot->palette, palette, sizeof slot->palette);
  slot->paletteReceived = paletteReceived;
  // Lines are packed without gaps, lineBytes each, whatever step the source uses; RestoreSnapshot
  // reads them back the same way.
  uint8_t* to = reinterpret_cast<uint8_t*>(slot + 1);
  for (uint32_t r = 0; r < s->lines; ++r, to += s->lineBytes) std::memcpy(to, firstLine + r * step, s->lineBytes);
}

void TakeSnapshot(Vexo* v, VexoSeekState* s, uint32_t k) {
  if (s->snapshotsOff) return;
  StoreSnapshot(v, s, k, v->palette, v->paletteReceived, StoredLine(s, 0), int64_t(s->lineStep) * (s->doubled ? 2 : 1));
}

void RestoreSnapshot(Vexo* v, VexoSeekState* s, const SeekSnapshot* snapshot) {
  std::memcpy(v->palette, snapshot->palette, sizeof v->palette);
  v->paletteReceived = snapshot->paletteReceived;
  const uint8_t* from = reinterpret_cast<const uint8_t*>(snapshot + 1);
  for (uint32_t r = 0; r < s->lines; ++r, from += s->lineBytes) {
    uint8_t* line = StoredLine(s, r);
    std::memcpy(line, from, s->lineBytes);
    if (s->doubled) std::memcpy(line + s->lineStep, from, s->lineBytes);
  }
}

void ClearPicture(Vexo*, VexoSeekState* s) {
  for (uint32_t r = 0; r < s->lines; ++r) {
    uint8_t* line = StoredLine(s, r);
    std::memset(line, 0, s->lineBytes);
    if (s->doubled) std::memset(line + s->lineStep, 0, s->lineBytes);
  }
}

void MarkPictureChanged(Vexo* v) {
  OutputDescriptor* d = v->output;
  if (!d) return;
  // One map byte covers 16 blocks, rounded up: 1210 blocks need 76 bytes. The 0 written after them
  // needs one byte more.
  const uint32_t groups = (d->blocksPerRow * d->blockRows + 15) / 16;
  uint8_t* map = OutputMap(d);
  std::memset(map, 1, groups);
  map[groups] = 0;
}

void NoteFrameDecoded(Vexo* v, int decoded) {
  VexoSeekState* s = SeekStateOf(v);
  if (!s) return;
  // Must run before pictureExact is updated, since a rebuilt grid clears it.
  SeekGeometryCurrent(v, s);
  if (s->redrawAll && decoded) MarkPictureChanged(v);
  s->redrawAll = 0;
  // A frame that draws every block makes the picture exact whatever it was before.
  const bool whole = v->currentFrame == 0 || (v->frameSizes[v->currentFrame] & 1);
  // A skipped or failed frame clears this, and later partial frames cannot bring it back; the next
  // whole frame does.
  s->pictureExact = decoded && (s->pictureExact || whole);
  s->pictureBefore = v->currentFrame + 1;
}

bool ReadStoredBytes(Vexo* v, VexoSeekState* s, uint32_t k, uint32_t at, void* to, uint32_t n) {
  // The sum is taken in 64 bits so that a large `at` cannot wrap past the check.
  if (uint64_t(at) + n > FrameLength(v, k)) return false;
  const uint32_t offset = s->frameOffsets[k] + at;
  if (!v->ringStart) {
    std::memcpy(to, v->frameBuffer + offset, n);
    return true;
  }
  const uint64_t position = uint64_t(v->firstFrameOffset) + offset;
  LONG high = LONG(position >> 32);
  if (SetFilePointer(v->fileHandle, LONG(uint32_t(position)), &high, FILE_BEGIN) != uint32_t(position)) return false;
  const uint32_t t0 = ReadMillisecondTimer();
  const uint32_t arrived = ReadVexoFile(v, to, n);
  v->bytesRead += arrived;
  v->readTime += ReadMillisecondTimer() - t0;
  return arrived == n;
}

void ResumeRingReading(Vexo* v) {
  if (!v->ringStart) return;
  LONG high = 0;
  // With a high part passed, Windows takes the low part as unsigned, so positions of 2 GB and
  // beyond do not turn negative.
  SetFilePointer(v->fileHandle, LONG(v->filePosition + v->ringCount), &high, FILE_BEGIN);
}

void NoteFrameEnd(Vexo* v) {
  if (!v->output && !v->seek) return;
  VexoSeekState* s = SeekStateOf(v);
  if (!s) return;
  const uint32_t k = v->currentFrame + 1;
  // Noted whether or not the picture qualifies for a snapshot.
  NoteFrameSound(v, s, k);
  // pictureBefore equals k only if the frame being left went through NoteFrameDecoded last, so the
  // output does hold the state before k.
  if (s->pictureExact && s->pictureBefore == k && SeekGeometryCurrent(v, s)) TakeSnapshot(v, s, k);
}
