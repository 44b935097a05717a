// Sound at a seek: each track's position at every frame, and the restart of the tracks at
// a frame's time from the chunks that carry that sound (sound runs ahead of its frame).
#include "vexo/sound_seek.h"

#include <cstring>

#include "vexo/sound_busy.h"
#include "vexo/sound_driver.h"
#include "vexo/sound_feed.h"
#include "vexo/sound_ring.h"
#include "vexo/sound_track.h"
#include "decode/transform_decoder.h"
#include "vexo/memory.h"
#include "vexo/read_ahead.h"

namespace {

constexpr uint32_t kNone = ~0u;

uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Points soundChunks at 8-byte copies of frame f's chunk heads (null where the frame has
// none or they do not fit in it); false when the file cannot be read.
bool LoadChunkHeads(Vexo* v, VexoSeekState* s, uint32_t f, uint8_t heads[7][8]) {
  const uint8_t type = v->frameTypes[f];
  const uint32_t length = FrameLength(v, f);
  uint32_t at = 0;
  if (type & 1) {
    uint8_t first = 0;
    if (length && !ReadStoredBytes(v, s, f, 0, &first, 1)) return false;
    at = 4u * first;
  }
  for (int t = 0; t < 7; ++t) {
    v->soundChunks[t] = nullptr;
    if (!(type & (2 << t))) continue;
    std::memset(heads[t], 0, 8);
    if (at + 4 > length) break;
    const uint32_t n = length - at >= 8 ? 8 : 4;
    if (!ReadStoredBytes(v, s, f, at, heads[t], n)) return false;
    const uint32_t chunk = Le32(heads[t]);
    if (chunk < 4 || chunk > length - at) break;
    v->soundChunks[t] = heads[t];
    at += chunk;
  }
  return true;
}

}  // namespace

bool MakeSoundIndex(Vexo* v, VexoSeekState* s) {
  for (int t = 0; t < 7; ++t) {
    if (!v->tracks[t]) continue;
    s->soundPosition[t] = static_cast<uint32_t*>(VexoAlloc(v, s->frameSlots * 4));
    if (!s->soundPosition[t]) return false;
    s->memory += s->frameSlots * 4;
    s->soundPosition[t][0] = 0;
  }
  s->soundKnown = 0;
  return true;
}

void NoteFrameSound(Vexo* v, VexoSeekState* s, uint32_t k) {
  if (k != s->soundKnown + 1 || k >= s->frameSlots || v->clockTrack == -1) return;
  for (int t = 0; t < 7; ++t)
    if (s->soundPosition[t]) s->soundPosition[t][k] = s->soundPosition[t][k - 1] + FrameSoundBytes(v, t);
  s->soundKnown = k;
}

bool KnowSoundUpTo(Vexo* v, VexoSeekState* s, uint32_t k) {
  if (v->clockTrack == -1 || s->soundKnown >= k) return true;
  uint8_t* saved[7];
  std::memcpy(saved, v->soundChunks, sizeof saved);
  uint8_t heads[7][8];
  bool ok = true;
  while (ok && s->soundKnown < k) {
    const uint32_t f = s->soundKnown;
    ok = LoadChunkHeads(v, s, f, heads);
    if (ok) NoteFrameSound(v, s, f + 1);
  }
  std::memcpy(v->soundChunks, saved, sizeof saved);
  ResumeRingReading(v);
  return ok;
}

void PlanSoundRestart(Vexo* v, VexoSeekState* s, uint32_t k, SoundRestart* plan) {
  plan->from = k;
  for (int t = 0; t < 7; ++t) {
    plan->firstFrame[t] = k;
    plan->skipBytes[t] = 0;
    plan->prerollFrame[t] = kNone;
    const SoundTrack* track = v->tracks[t];
    const uint32_t* position = s->soundPosition[t];
    if (!track || !position) continue;
    // The sound of frame k's time, in whole sample frames.
    uint64_t target = uint64_t(k) * track->frameBytesFx / 1024;
    target -= target % SampleFrameBytes(track);
    if (target >= position[k]) {
      // No sound ahead: frame k's own chunk starts it, a transform track's decoder first
      // run over the last chunk before it.
      uint32_t p = k;
      while (p > 0 && position[p] == position[p - 1]) --p;
      if (track->transformDecoder && p > 0) plan->prerollFrame[t] = p - 1;
      if (plan->prerollFrame[t] < plan->from) plan->from = plan->prerollFrame[t];
      continue;
    }
    // The last frame j < k whose chunk starts at or before the target.
    uint32_t low = 0, high = k - 1;
    while (low < high) {
      const uint32_t mid = (low + high + 1) / 2;
      if (position[mid] <= target)
        low = mid;
      else
        high = mid - 1;
    }
    const uint32_t j = low;
    plan->firstFrame[t] = j;
    plan->skipBytes[t] = uint32_t(target - position[j]);
    if (track->transformDecoder) {
      uint32_t p = j;
      while (p > 0 && position[p] == position[p - 1]) --p;
      if (p > 0) plan->prerollFrame[t] = p - 1;
    }
    const uint32_t earliest = plan->prerollFrame[t] != kNone ? plan->prerollFrame[t] : j;
    if (earliest < plan->from) plan->from = earliest;
  }
}

void StopTracksForRestart(Vexo* v) {
  if (v->clockTrack == -1) return;
  for (SoundTrack* s : v->tracks) {
    if (!s) continue;
    if (!v->soundOff) InstalledSoundDriver.flush_track(s);
    SoundBusyHold hold;
    s->readPos = s->writePos;
    s->queuedBytes = 0;
    s->lateThresholdFx -= s->expectedFraction;
    s->expectedFraction = 0;
    s->expectedBytes = 0;
    s->deliveredBytes = 0;
    s->topUpRequest = 0;
    s->topUpSeen = 0;
    s->fadeIn = 1;
    if (s->transformDecoder) s->transformDecoder->firstBlock = 1;
  }
  v->clockPending = 0;
}

void FeedRestartFrame(Vexo* v, const SoundRestart* plan, uint32_t f) {
  for (int t = 0; t < 7; ++t) {
    SoundTrack* s = v->tracks[t];
    if (!s) continue;
    if (f == plan->prerollFrame[t]) PrerollFrameSound(v, t);
    if (f < plan->firstFrame[t] || !FrameSoundBytes(v, t)) continue;
    SoundBusyHold hold;
    const uint32_t queued = s->queuedBytes.load();
    const uint32_t written = DecodeFrameSound(v, t, s->ringSize - queued);
    uint32_t drop = f == plan->firstFrame[t] ? plan->skipBytes[t] : 0;
    if (drop > written) drop = written;
    const bool first = queued == 0 && s->deliveredBytes == 0;
    if (first) s->readPos = RingAdvance(s, s->writePos, drop);
    // Faded before any service can hand it to the device.
    FadeInRing(s, first ? s->readPos : s->writePos, written - drop);
    s->writePos = RingAdvance(s, s->writePos, written);
    s->deliveredBytes += written - drop;
    s->queuedBytes.fetch_add(written - drop);
  }
}

void StartRestartedTracks(Vexo* v) {
  if (v->clockTrack == -1) return;
  ServiceSoundDriver();
  // The device ran dry at the flush: that is no reason for silence before the next chunk.
  for (SoundTrack* s : v->tracks) {
    if (!s) continue;
    s->topUpRequest = 0;
    s->topUpSeen = 0;
  }
}
