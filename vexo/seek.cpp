// Seeking a video to a frame: the nearest kept picture (or a frame that draws every
// block), the frames after it decoded without drawing, the target read and parsed, and
// the sound started again at the target's time.
#include "vexo/seek.h"

#include <algorithm>
#include <cstring>

#include "vexo/sound_feed.h"
#include "decode/frame_decode.h"
#include "vexo/memory.h"
#include "vexo/output.h"
#include "decode/palette.h"
#include "vexo/parse_frame.h"
#include "vexo/playback_stats.h"
#include "vexo/read_ahead.h"
#include "vexo/seek_state.h"
#include "vexo/sound_seek.h"

namespace {

uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Frame f's bytes: where they lie when preloaded, else read into buffer; null when they
// cannot be read (decoding then stops, as a short read in playing would stop it).
uint8_t* StoredFrame(Vexo* v, VexoSeekState* s, uint32_t f, uint8_t* buffer) {
  if (!v->ringStart) return v->frameBuffer + s->frameOffsets[f];
  const uint32_t length = FrameLength(v, f);
  if (length && !ReadStoredBytes(v, s, f, 0, buffer, length)) {
    StopDecoding(v, VEXO_SHORT_READ, "the file ends early");
    return nullptr;
  }
  return buffer;
}

// Applies the palette chunks of frames from to end - 1 to the video's palette.
bool ReplayPalettes(Vexo* v, VexoSeekState* s, uint32_t from, uint32_t end) {
  for (uint32_t f = from; f < end; ++f) {
    if (!(v->frameTypes[f] & 1)) continue;
    uint8_t chunk[1024];
    if (!ReadStoredBytes(v, s, f, 0, chunk, 1)) return false;
    const uint32_t size = 4u * chunk[0];
    if (size == 0 || !ReadStoredBytes(v, s, f, 0, chunk, size)) return false;
    ApplyPaletteChunk(v->palette, chunk, size);
    v->paletteReceived = 1;
  }
  return true;
}

// Decodes the parsed current frame's picture without drawing it.
bool DecodePicture(Vexo* v) {
  if (v->palette16) {
    if (v->paletteReceived) {
      const uint32_t format = v->output->mode >> 6;
      if (format == 2) PaletteTo555(v->palette16, v->palette);
      if (format == 3) PaletteTo565(v->palette16, v->palette);
    }
    SetDecoderColours(v->palette16);
  }
  const char* reason = nullptr;
  if (DecodeVideoFrame(v->videoData, size_t(v->frameEnd - v->videoData), v->trees, v->output, &reason)) return true;
  StopDecoding(v, VEXO_MALFORMED_FRAME, reason ? reason : "its video data is malformed");
  return false;
}

// The palette of a snapshot, or the one before frame 0 (all zero).
void SetStartPalette(Vexo* v, const SeekSnapshot* snapshot) {
  if (snapshot) {
    std::memcpy(v->palette, snapshot->palette, sizeof v->palette);
    v->paletteReceived = snapshot->paletteReceived;
  } else {
    std::memset(v->palette, 0, sizeof v->palette);
    v->paletteReceived = 0;
  }
}

enum class Start { kZero, kSnapshot, kCurrent, kWholeFrame };

struct SeekStart {
  Start kind = Start::kZero;
  uint32_t frame = 0;
  const SeekSnapshot* snapshot = nullptr;
};

// The latest state before k that the picture can be rebuilt from.
SeekStart ChooseStart(Vexo* v, VexoSeekState* s, uint32_t k) {
  SeekStart start;
  if (s->snapshots) {
    for (uint32_t slot = std::min(k / s->interval, s->slotCount - 1); slot > 0; --slot) {
      if (s->snapshots[slot]) {
        start = {Start::kSnapshot, slot * s->interval, s->snapshots[slot]};
        break;
      }
    }
  }
  const uint32_t c = v->currentFrame;
  // The current state, unless this frame's palette chunk is already applied.
  if (s->pictureExact && s->pictureBefore == c && c <= k && c > start.frame && !(v->frameTypes[c] & 1))
    start = {Start::kCurrent, c, nullptr};
  return start;
}

// Rebuilds the state before frame `from` of the start; the palette only for a start at
// a frame that draws every block.
bool ApplyStart(Vexo* v, VexoSeekState* s, const SeekStart& start, uint32_t paletteFrom) {
  switch (start.kind) {
    case Start::kZero:
      SetStartPalette(v, nullptr);
      ClearPicture(v, s);
      return true;
    case Start::kSnapshot: RestoreSnapshot(v, s, start.snapshot); return true;
    case Start::kCurrent: return true;
    case Start::kWholeFrame: return ReplayPalettes(v, s, paletteFrom, start.frame);
  }
  return false;
}

}  // namespace

uint8_t* LocateChunks(Vexo* v, uint32_t f, uint8_t* data) {
  std::memset(v->soundChunks, 0, sizeof v->soundChunks);
  const uint8_t type = v->frameTypes[f];
  uint8_t* p = data;
  uint8_t* end = data + FrameLength(v, f);
  if (type & 1) {
    const uint32_t n = p < end ? 4u * p[0] : 0;
    if (n == 0 || n > uint32_t(end - p)) return nullptr;
    p += n;
  }
  for (int t = 0; t < 7; ++t) {
    if (!(type & (2 << t))) continue;
    const uint32_t room = uint32_t(end - p);
    const uint32_t chunk = room >= 4 ? Le32(p) : 0;
    if (chunk < 4 || chunk > room) {
      std::memset(v->soundChunks, 0, sizeof v->soundChunks);
      return nullptr;
    }
    v->soundChunks[t] = p;
    p += chunk;
  }
  return p;
}

int VexoSeekFrame(Vexo* v, uint32_t k) {
  if (!v || v->readFailed || v->frameCount == 0) return 0;
  if (k >= v->frameCount) k = v->frameCount - 1;
  VexoSeekState* s = SeekStateOf(v);
  if (!s) return 0;
  CloseTimingIntervals(v);
  const bool picture = v->output && SeekGeometryCurrent(v, s);

  // Where the picture starts from: a kept state, or a later frame that draws every block
  // (then only the palette before it is rebuilt, from the kept state).
  SeekStart start = picture ? ChooseStart(v, s, k) : SeekStart{Start::kCurrent, k, nullptr};
  uint32_t paletteFrom = start.frame;
  if (picture) {
    for (uint32_t j = k; j > start.frame; --j) {
      if (v->frameSizes[j] & 1) {
        if (start.kind != Start::kCurrent) SetStartPalette(v, start.snapshot);
        start = {Start::kWholeFrame, j, nullptr};
        break;
      }
    }
  }
  const bool sound = v->clockTrack != -1;
  SoundRestart plan{};
  plan.from = k;
  if (sound) {
    if (!v->soundOff && !KnowSoundUpTo(v, s, k)) {
      StopDecoding(v, VEXO_SHORT_READ, "the file ends early");
      return 0;
    }
    if (!v->soundOff) PlanSoundRestart(v, s, k, &plan);
    StopTracksForRestart(v);
    s->soundRestartPending = v->soundOff;
  }
  if (!picture) {
    // No picture to rebuild: the palette alone, from the start of the video.
    SetStartPalette(v, nullptr);
    start = {Start::kWholeFrame, k, nullptr};
    paletteFrom = 0;
  }
  if (!ApplyStart(v, s, start, paletteFrom)) {
    StopDecoding(v, VEXO_SHORT_READ, "the file ends early");
    return 0;
  }

  const uint32_t first = picture ? start.frame : k;
  const bool exact = picture && !(start.kind == Start::kWholeFrame && first == k);
  for (uint32_t f = std::min(plan.from, first); f < k; ++f) {
    uint8_t* data = StoredFrame(v, s, f, v->frameBuffer);
    if (!data) return 0;
    if (f >= first) {
      if (f > first || start.kind != Start::kWholeFrame) TakeSnapshot(v, s, f);
      v->currentFrame = f;
      v->frameData = data;
      ParseFrame(v);
      if (v->readFailed || !DecodePicture(v)) return 0;
    } else {
      LocateChunks(v, f, data);
    }
    if (sound && !v->soundOff) FeedRestartFrame(v, &plan, f);
  }
  if (exact) TakeSnapshot(v, s, k);

  v->currentFrame = k;
  ResumeRingReading(v);
  SeekToFrame(v);
  if (v->readFailed) return 0;
  ParseFrame(v);
  if (v->readFailed) return 0;
  if (sound && !v->soundOff) StartRestartedTracks(v);

  v->paletteChanged = 1;
  v->paletteFrame = -1;
  v->frameDue = 0;
  v->nextFrameTime = VEXO_NO_TIME;
  s->redrawAll = picture;
  s->pictureExact = exact;
  s->pictureBefore = k;
  return 1;
}

void VexoKeepSeekPictures(Vexo* v, int on) {
  if (!v) return;
  VexoSeekState* s = SeekStateOf(v);
  if (s) s->snapshotsOff = on ? 0 : 1;
}

int RestartSoundAfterSeek(Vexo* v) {
  VexoSeekState* s = v ? v->seek : nullptr;
  if (!s || !s->soundRestartPending || v->clockTrack == -1 || v->soundOff) return 0;
  s->soundRestartPending = 0;
  const uint32_t k = v->currentFrame < v->frameCount ? v->currentFrame : 0;
  if (!KnowSoundUpTo(v, s, k)) return 0;
  SoundRestart plan{};
  PlanSoundRestart(v, s, k, &plan);
  StopTracksForRestart(v);
  uint8_t* saved[7];
  std::memcpy(saved, v->soundChunks, sizeof saved);
  const uint32_t scratchBytes = v->ringStart ? v->largestFrame + 8 : 0;
  uint8_t* scratch = scratchBytes ? static_cast<uint8_t*>(VexoAlloc(v, scratchBytes)) : nullptr;
  bool ok = !scratchBytes || scratch;
  for (uint32_t f = plan.from; ok && f < k; ++f) {
    uint8_t* data = v->ringStart ? scratch : v->frameBuffer + s->frameOffsets[f];
    if (v->ringStart && !ReadStoredBytes(v, s, f, 0, scratch, FrameLength(v, f))) {
      ok = false;
      break;
    }
    LocateChunks(v, f, data);
    FeedRestartFrame(v, &plan, f);
  }
  VexoFree(v, scratch, scratchBytes);
  std::memcpy(v->soundChunks, saved, sizeof saved);
  ResumeRingReading(v);
  StartRestartedTracks(v);
  return ok ? 1 : 0;
}
