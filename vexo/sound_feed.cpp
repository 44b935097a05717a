// Feeding an open video's sound tracks: chunks decoded into the rings, the feed kept ahead of the device.
#include "vexo/sound_feed.h"

#include <cstring>
#include <new>

#include "decode/dpcm.h"
#include "vexo/sound_busy.h"
#include "vexo/sound_driver.h"
#include "vexo/sound_ring.h"
#include "vexo/sound_track.h"
#include "decode/transform_decoder.h"
#include "platform/aligned_alloc.h"
#include "vexo/header.h"
#include "vexo/memory.h"
#include "vexo/read_ahead.h"
#include "vexo/seek_state.h"
#include "vexo/vexo.h"

uint32_t openTrackCount = 0;
uint8_t* DpcmScratch = nullptr;

namespace {

constexpr uint32_t kDpcmScratchBytes = DPCM_SCRATCH_SIZE;
constexpr uint32_t kFractionFold = 262144000;  // 256000 x 1024

uint32_t RoundUp4(uint64_t n) { return static_cast<uint32_t>((n + 3) & ~uint64_t{3}); }

uint32_t ExpectedBytes(const SoundTrack* c) { return c->expectedBytes + c->expectedFraction / 1024; }
uint32_t LateThreshold(const SoundTrack* c) { return c->expectedBytes + c->lateThresholdFx / 1024; }

void ResetExpected(SoundTrack* s) {
  s->lateThresholdFx -= s->expectedFraction;
  s->expectedFraction = 0;
}

void Service() {
  if (openTrackCount) InstalledSoundDriver.service();
}

// A file made to play ahead carries, with the first frame's sound, at least a quarter
// second of what follows (or the rest of a shorter video).
bool CarriesSoundAhead(const Vexo* v, const SoundTrack* c, uint32_t L) {
  const uint64_t whole = uint64_t{c->bytesPerSecond} * v->frameTime * v->frameCount / 100000;
  uint64_t enough = c->frameBytesFx / 1024 + c->bytesPerSecond / 4;
  if (enough > whole) enough = whole;
  return uint64_t{L} + SampleFrameBytes(c) > enough;
}

// Sound a track keeps queued ahead of the pictures when its file carries too little: more
// than one waveOut block (a quarter second), so that the second block still plays while
// the first is refilled, and more than DirectSound's 100 ms refill point.
constexpr uint32_t kOwnLeadMs = 400;

// One frame and the own lead: what a track without sound ahead is topped up to, at its
// start with silence the pictures do not wait for, after the device ran dry with
// silence they wait for.
uint32_t OwnLeadPrefill(const SoundTrack* s) {
  return RoundUp4(s->frameBytesFx / 1024 + uint64_t{s->bytesPerSecond} * kOwnLeadMs / 1000);
}

// Empties every ring and restarts the counts.
void Rewind(Vexo* v);

// Silence of n bytes (whole sample frames, within the ring's free part beyond L) at writePos.
uint32_t WriteSilence(SoundTrack* s, uint32_t n, uint32_t queued, uint32_t L) {
  if (queued + n + L > s->ringSize) n = s->ringSize - queued - L;
  n -= n % SampleFrameBytes(s);
  FillRing(s, s->writePos, n);
  s->writePos = RingAdvance(s, s->writePos, n);
  return n;
}

void DropTrack(Vexo* v, int t, SoundTrack* s) {
  if (s->transformDecoder) TransformClose(s->transformDecoder);
  if (s->ringStart) VexoFree(v, s->ringStart, s->ringSize);
  s->~SoundTrack();
  VexoFree(v, s, SOUND_TRACK_RECORD_SIZE);
  v->tracks[t] = nullptr;
}

// The coded sound a chunk carries, bounded by the chunk's own length field.
struct Chunk {
  const uint8_t* data;
  uint32_t bytes;
  uint32_t decodedLength;
};

Chunk ReadChunk(const Vexo* v, int t) {
  Chunk c{nullptr, 0, 0};
  const uint8_t* p = v->soundChunks[t];
  if (!p) return c;
  uint32_t length;
  std::memcpy(&length, p, 4);
  if (length < 4) return c;
  if (v->trackInfo[t] & TRACK_COMPRESSED) {
    if (length < 8) return c;
    std::memcpy(&c.decodedLength, p + 4, 4);
    c.data = p + 8;
    c.bytes = length - 8;
  } else {
    c.data = p + 4;
    c.bytes = length - 4;
    c.decodedLength = c.bytes;
  }
  return c;
}

// Decodes a transform-coded chunk into the ring from writePos; answers the bytes produced,
// at most room (what the free part of the ring holds).
uint32_t DecodeTransform(SoundTrack* s, const Chunk& c, uint32_t length, uint32_t room) {
  const uint8_t* next = c.data;
  const uint8_t* end = c.data + c.bytes;
  uint32_t produced = 0;
  uint8_t* to = s->writePos;
  while (produced < length && next < end) {
    const int16_t* samples = nullptr;
    uint32_t n = 0;
    TransformDecodeBlock(s->transformDecoder, &samples, &n, next, end, &next);
    if (!n || !samples) break;
    uint32_t take = n < room - produced ? n : room - produced;
    CopyIntoRing(s, to, reinterpret_cast<const uint8_t*>(samples), take);
    to = RingAdvance(s, to, take);
    produced += take;
    if (take < n) break;
  }
  return produced;
}

// Decodes L bytes of a chunk at writePos (not moved); answers the bytes written, which for
// a transform track are whole blocks, at most room.
uint32_t DecodeChunk(Vexo* v, int t, SoundTrack* s, const Chunk& chunk, uint32_t L, uint32_t room) {
  if (!(v->trackInfo[t] & TRACK_COMPRESSED)) {
    CopyIntoRing(s, s->writePos, chunk.data, L);
  } else if (s->transformDecoder) {
    L = DecodeTransform(s, chunk, L, room);
  } else {
    uint32_t written =
        DpcmDecode(chunk.data, chunk.data + chunk.bytes, L, DpcmScratch, s->ringStart, s->ringEnd, s->writePos);
    // A payload that decodes short (malformed, or a layout of its own) leaves silence.
    if (written < L) FillRing(s, RingAdvance(s, s->writePos, written), L - written);
  }
  return L;
}

// The bytes the current frame's chunk of track t is fed as, before any cut for room.
uint32_t NominalLength(const Vexo* v, int t, const SoundTrack* s, const Chunk& chunk) {
  const bool dpcm = (v->trackInfo[t] & TRACK_COMPRESSED) && !s->transformDecoder;
  uint32_t L = chunk.decodedLength;
  if (dpcm) L -= L % SampleFrameBytes(s);
  return L;
}

}  // namespace

uint32_t FrameSoundBytes(const Vexo* v, int t) {
  const SoundTrack* s = v->tracks[t];
  const SoundTrack* c = v->clockTrack == -1 ? nullptr : v->tracks[v->clockTrack];
  if (!s || !c) return 0;
  // Without a chunk for the clock track no track is fed.
  if (NominalLength(v, v->clockTrack, c, ReadChunk(v, v->clockTrack)) == 0) return 0;
  uint32_t L = NominalLength(v, t, s, ReadChunk(v, t));
  if (s->transformDecoder && L) {
    const uint32_t block = s->transformDecoder->blockBytes - s->transformDecoder->overlapBytes;
    if (block) L = (L + block - 1) / block * block;
  }
  return L;
}

uint32_t DecodeFrameSound(Vexo* v, int t, uint32_t room) {
  SoundTrack* s = v->tracks[t];
  const Chunk chunk = ReadChunk(v, t);
  uint32_t L = NominalLength(v, t, s, chunk);
  if (L > room) {
    L = room;
    if (!s->transformDecoder) L -= L % SampleFrameBytes(s);
    s->overflowCount += 1;
  }
  return L ? DecodeChunk(v, t, s, chunk, L, room) : 0;
}

void PrerollFrameSound(Vexo* v, int t) {
  SoundTrack* s = v->tracks[t];
  if (!s->transformDecoder) return;
  const Chunk chunk = ReadChunk(v, t);
  const uint8_t* next = chunk.data;
  const uint8_t* end = chunk.data + chunk.bytes;
  while (next && next < end) {
    uint32_t n = 0;
    TransformDecodeBlock(s->transformDecoder, nullptr, &n, next, end, &next);
    if (!n) break;
  }
}

uint32_t SoundTrackAllocSize() { return sizeof(SoundTrack); }

void SetUpTrack(Vexo* v, int t, SoundTrack* s) {
  new (s) SoundTrack{};
  if (!SoundDriverInstalled() && InstallDefaultSoundDriver) InstallDefaultSoundDriver();
  const uint32_t w = v->trackInfo[t];
  const uint32_t rate = w & TRACK_RATE_MASK;
  if (!rate || !(w & (TRACK_PRESENT | TRACK_DCT))) return DropTrack(v, t, s);
  s->isStereo = (w & TRACK_STEREO) ? 1 : 0;
  s->is16Bit = (w & TRACK_16BIT) ? 1 : 0;
  const uint32_t R = rate * SampleFrameBytes(s);

  if (w & (TRACK_DCT | TRACK_TRANSFORM)) {
    s->transformDecoder = TransformOpen(rate, s->isStereo ? 2 : 1, (w & TRACK_DCT) ? 1 : 0);
    if (!s->transformDecoder) return DropTrack(v, t, s);
  } else if (!DpcmScratch) {
    DpcmScratch = static_cast<uint8_t*>(VexoAlloc(v, kDpcmScratchBytes));
    if (!DpcmScratch) return DropTrack(v, t, s);
  }

  s->frameBytesFx = static_cast<uint32_t>(uint64_t{R} * 1024 * v->frameTime / 100000);
  s->lateThresholdFx = R * 512;
  s->ringSize = (s->frameBytesFx / 512 + R + 4095) & ~4095u;
  if (s->ringSize < 8192) s->ringSize = 8192;
  s->ringStart = static_cast<uint8_t*>(VexoAlloc(v, s->ringSize));
  if (!s->ringStart) return DropTrack(v, t, s);
  s->readPos = s->writePos = s->ringStart;
  s->ringEnd = s->ringStart + s->ringSize;
  // Sound on may replay up to prefillBytes before anything was written there.
  FillRing(s, s->ringStart, s->ringSize);
  s->bytesPerSecond = R;

  const uint32_t fileFrameTime = v->fileFrameTime;
  if (fileFrameTime && v->frameTime)
    s->playbackRate = static_cast<uint32_t>(uint64_t{rate} * fileFrameTime / v->frameTime);
  else
    s->playbackRate = rate;

  if (!SoundDriverInstalled() || !InstalledSoundDriver.open_track(s, v->flags)) return DropTrack(v, t, s);

  const uint64_t frameSound = uint64_t{R} * v->frameTime / 100000;
  const uint32_t whole = RoundUp4(uint64_t{R} * v->frameTime * v->frameCount / 100000);
  uint32_t oneSecond = RoundUp4(frameSound + R);
  if (oneSecond > s->ringSize) oneSecond = s->ringSize;
  s->prefillBytes = whole < oneSecond ? whole : oneSecond;

  if (v->clockTrack == -1) v->clockTrack = t;
  openTrackCount += 1;
  v->flags |= VEXO_TRACK_0 << t;
}

namespace {

// Frames fed ahead of the pictures for a track without sound ahead: the own lead.
uint32_t AheadFrames(const Vexo* v) {
  const uint32_t n = (kOwnLeadMs * 100 + v->frameTime - 1) / v->frameTime;
  return n ? n : 1;
}

// Holds a frame read ahead from the file (the largest frame's size).
uint8_t* AheadScratch = nullptr;
uint32_t AheadScratchBytes = 0;

// Whether the next frames' chunks can be read: the frame positions are known and, when
// the file is read as it plays, the scratch buffer is there.
bool CanFeedAhead(Vexo* v) {
  if (!v->frameTime || v->frameCount < 2 || !v->frameSizes || !SeekStateOf(v)) return false;
  if (!v->ringStart) return true;
  const uint32_t need = v->largestFrame + 8;
  if (AheadScratchBytes >= need) return true;
  if (AheadScratch) FreeAligned(AheadScratch);
  AheadScratch = static_cast<uint8_t*>(VexoAlloc(v, need));
  AheadScratchBytes = AheadScratch ? need : 0;
  return AheadScratch != nullptr;
}

// Feeds the chunks soundChunks points at to every open track. own: they are the current
// frame's (the clock track's noChunkThisFrame tells whether it has one). *ahead: tracks
// starting without sound ahead are fed the next frames' chunks rather than silence; set
// when they so start and those can be read.
void FeedChunks(Vexo* v, bool own, bool* ahead) {
  bool first = true;
  bool ownLead = false;  // the tracks start with a lead of their own
  for (int t = 0; t < 7; ++t) {
    SoundTrack* s = v->tracks[t];
    if (!s || !(v->flags & (VEXO_TRACK_0 << t))) continue;
    const Chunk chunk = ReadChunk(v, t);
    // PCM chunks form one byte stream; a DPCM chunk decodes whole sample frames only.
    const bool dpcm = (v->trackInfo[t] & TRACK_COMPRESSED) && !s->transformDecoder;
    const uint32_t frameBytes = dpcm ? SampleFrameBytes(s) : 1;
    uint32_t L = chunk.decodedLength;
    L -= L % frameBytes;
    if (first) {
      first = false;
      if (own) s->noChunkThisFrame = L == 0;
      if (L == 0) break;
      ownLead = own && s->deliveredBytes == 0 && !CarriesSoundAhead(v, s, L);
      if (ownLead) *ahead = CanFeedAhead(v);
      Service();
    }
    const uint32_t queued = s->queuedBytes.load();
    if (queued + L > s->ringSize) {
      L = s->ringSize - queued;
      L -= L % frameBytes;
      s->overflowCount += 1;
    }
    if (s->topUpSeen) {
      s->topUpRequest = 0;
      s->topUpSeen = 0;
    }
    uint32_t P = 0;
    if (s->topUpRequest) {
      s->topUpSeen = 1;
      if (L < s->prefillBytes && s->deliveredBytes != 0) P = WriteSilence(s, s->prefillBytes - L, queued, L);
      if (P) {
        s->topUpCount += 1;
        s->expectedBytes += P;
      }
    }
    if (ownLead && s->deliveredBytes == 0) {
      // Started (or restarted) without sound ahead: the next frames' chunks, or else
      // silence, first, so that the device still plays when the next frame's chunk
      // comes; the pictures go on meanwhile.
      s->ownLead = 1;
      s->prefillBytes = OwnLeadPrefill(s);
      if (!*ahead && L < s->prefillBytes) P = WriteSilence(s, s->prefillBytes - L, queued, L);
    }

    if (L) L = DecodeChunk(v, t, s, chunk, L, s->ringSize - queued - P);
    FadeInRing(s, s->writePos, L);
    s->deliveredBytes += P + L;
    s->writePos = RingAdvance(s, s->writePos, L);
    s->queuedBytes.fetch_add(P + L);
  }
}

// Feeds the chunks of the frames after frame k not yet fed, up to the own lead and the
// last frame (a ring frame plays its own chunk at its turn).
void FeedAhead(Vexo* v, SoundTrack* c, uint32_t k) {
  const uint32_t last = k + AheadFrames(v);
  if (c->aheadNext > last || c->aheadNext >= v->frameCount) return;
  uint8_t* saved[7];
  std::memcpy(saved, v->soundChunks, sizeof saved);
  VexoSeekState* seek = SeekStateOf(v);
  for (; c->aheadNext <= last && c->aheadNext < v->frameCount; ++c->aheadNext) {
    const uint32_t f = c->aheadNext;
    uint8_t* data = v->ringStart ? AheadScratch : v->frameBuffer + seek->frameOffsets[f];
    if (v->ringStart && !ReadStoredBytes(v, seek, f, 0, AheadScratch, FrameLength(v, f))) break;
    LocateChunks(v, f, data);
    bool ahead = true;
    FeedChunks(v, false, &ahead);
  }
  std::memcpy(v->soundChunks, saved, sizeof saved);
  ResumeRingReading(v);
}

}  // namespace

void FeedAudio(Vexo* v) {
  if (v->clockTrack == -1 || v->soundOff) return;
  if (v->tracks[v->clockTrack]->rewindPending) Rewind(v);
  if (v->frameTime) v->clockPending = 1;
  SoundTrack* c = v->tracks[v->clockTrack];
  const uint32_t previous = c->fedFrame;
  c->fedFrame = v->currentFrame;
  c->expectedFraction += c->frameBytesFx;
  c->lateThresholdFx += c->frameBytesFx;
  if (c->expectedFraction > kFractionFold) {
    c->expectedFraction -= kFractionFold;
    c->lateThresholdFx -= kFractionFold;
    c->expectedBytes += 256000;
  }

  const uint32_t k = v->currentFrame;
  // Fed ahead while the frames followed one another (not after a ring frame's wrap).
  const bool fedAhead = c->aheadNext && c->deliveredBytes != 0 && k == previous + 1 && k < c->aheadNext &&
                        c->aheadNext <= k + AheadFrames(v) + 1;
  if (fedAhead) {
    c->noChunkThisFrame = 0;
  } else {
    // Started afresh (or the frames went on elsewhere): this frame's own chunks first.
    bool ahead = c->ownLead && CanFeedAhead(v);
    FeedChunks(v, true, &ahead);
    c->aheadNext = ahead && c->ownLead ? k + 1 : 0;
  }
  if (c->aheadNext) FeedAhead(v, c, k);

  if (ExpectedBytes(c) > c->deliveredBytes) {
    ResetExpected(c);
    c->expectedBytes = c->deliveredBytes;
  }
}

bool SoundFrameDue(Vexo* v) {
  if (!v->clockPending || v->soundOff) return true;
  SoundTrack* c = v->tracks[v->clockTrack];
  uint32_t p = InstalledSoundDriver.played_bytes(c);
  uint32_t due = ExpectedBytes(c);
  // Once the last frame of a video that does not go on into a ring frame was fed, it
  // waits until the own lead has played too: closing or rewinding would cut it off.
  const bool lastFed = v->currentFrame + 1 == v->frameCount && c->fedFrame == v->currentFrame;
  if (c->ownLead && lastFed && !(v->videoFlags & VIDEO_RING_FRAME)) due = c->deliveredBytes;
  if (p + 8 < due) return false;
  v->clockPending = 0;
  return true;
}

bool SoundFrameLate(Vexo* v) {
  if (!v->frameTime || v->clockTrack == -1 || v->soundOff) return false;
  SoundTrack* c = v->tracks[v->clockTrack];
  if (c->noChunkThisFrame) return false;
  uint32_t p = InstalledSoundDriver.played_bytes(c);
  if (p < LateThreshold(c)) return false;
  v->clockPending = 0;
  return true;
}

namespace {

void Rewind(Vexo* v) {
  v->tracks[v->clockTrack]->rewindPending = 0;
  for (SoundTrack* s : v->tracks) {
    if (!s) continue;
    InstalledSoundDriver.flush_track(s);
    SoundBusyHold hold;
    s->readPos = s->writePos;
    s->queuedBytes = 0;
    ResetExpected(s);
    s->expectedBytes = 0;
    s->deliveredBytes = 0;
    // The device ran dry before the flush or by it: no reason for silence later in the
    // new pass (a request left half answered would top up its second frame).
    s->topUpRequest = 0;
    s->topUpSeen = 0;
  }
}

}  // namespace

void RewindSoundTracks(Vexo* v) {
  if (v->clockTrack == -1 || v->tracks[v->clockTrack]->deliveredBytes == 0) return;
  // The frame shown last still comes due with its sound: the tracks restart with the
  // feed of frame 0.
  if (v->clockPending && !v->soundOff) {
    v->tracks[v->clockTrack]->rewindPending = 1;
    return;
  }
  Rewind(v);
}

void SoundOff(Vexo* v) {
  if (v->clockTrack == -1) return;
  if (v->soundOff) return Service();
  v->soundOff = 1;
  v->soundOffFrame = v->currentFrame;
  v->tracks[v->clockTrack]->aheadNext = 0;  // what was fed ahead goes with the queue
  for (SoundTrack* s : v->tracks) {
    if (!s) continue;
    InstalledSoundDriver.release_device(s);
    SoundBusyHold hold;
    s->deliveredBytes -= s->queuedBytes.load();
    s->readPos = s->writePos;
    s->queuedBytes = 0;
  }
  Service();
}

bool SoundOn(Vexo* v, int32_t k) {
  if (v->clockTrack == -1) return true;
  if (!v->soundOff) {
    Service();
    return true;
  }
  for (SoundTrack* s : v->tracks) {
    if (!s) continue;
    uint32_t p = InstalledSoundDriver.played_bytes(s);
    {
      SoundBusyHold hold;
      if (v->currentFrame != 0) {
        uint32_t Q = s->queuedBytes.exchange(0);
        uint8_t* from = s->writePos - s->prefillBytes;
        if (from < s->ringStart) from += s->ringSize;
        s->readPos = from;
        if (!(v->soundOffFrame == v->currentFrame && k >= 0)) FillRing(s, from, s->prefillBytes);
        s->expectedBytes = p;
        s->queuedBytes = s->prefillBytes;
        ResetExpected(s);
        s->deliveredBytes += s->prefillBytes - Q;
      } else {
        ResetExpected(s);
        s->expectedBytes = 0;
        v->clockPending = 0;
      }
    }
    if (!InstalledSoundDriver.acquire_device(s)) return false;
    Service();
    s->topUpRequest = 0;
  }
  v->soundOff = 0;
  Service();
  return true;
}

void CloseSoundTracks(Vexo* v) {
  if (v->clockTrack == -1) return;
  for (int t = 0; t < 7; ++t) {
    SoundTrack* s = v->tracks[t];
    if (!s) continue;
    InstalledSoundDriver.close_track(s);
    if (s->transformDecoder) TransformClose(s->transformDecoder);
    FreeAligned(s->ringStart);
    s->~SoundTrack();
    FreeAligned(s);
    v->tracks[t] = nullptr;
    openTrackCount -= 1;
  }
  v->clockTrack = -1;
  ReleaseIdleSoundState();
}

void ReleaseIdleSoundState() {
  if (openTrackCount == 0 && DpcmScratch) {
    FreeAligned(DpcmScratch);
    DpcmScratch = nullptr;
  }
  if (openTrackCount == 0 && AheadScratch) {
    FreeAligned(AheadScratch);
    AheadScratch = nullptr;
    AheadScratchBytes = 0;
  }
}

uint32_t ClockTrackTopUps(const Vexo* v) { return v->clockTrack == -1 ? 0 : v->tracks[v->clockTrack]->topUpCount; }

void ServiceSoundDriver() { Service(); }
