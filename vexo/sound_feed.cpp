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

}  // namespace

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

void FeedAudio(Vexo* v) {
  if (v->clockTrack == -1 || v->soundOff) return;
  if (v->frameTime) v->clockPending = 1;
  SoundTrack* c = v->tracks[v->clockTrack];
  c->expectedFraction += c->frameBytesFx;
  c->lateThresholdFx += c->frameBytesFx;
  if (c->expectedFraction > kFractionFold) {
    c->expectedFraction -= kFractionFold;
    c->lateThresholdFx -= kFractionFold;
    c->expectedBytes += 256000;
  }

  bool first = true;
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
      s->noChunkThisFrame = L == 0;
      if (s->noChunkThisFrame) break;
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
      if (L < s->prefillBytes && s->deliveredBytes != 0) {
        P = s->prefillBytes - L;
        if (queued + P + L > s->ringSize) P = s->ringSize - queued - L;
        P -= P % SampleFrameBytes(s);  // silence in whole sample frames
      }
      if (P) {
        s->topUpCount += 1;
        FillRing(s, s->writePos, P);
        s->writePos = RingAdvance(s, s->writePos, P);
        s->expectedBytes += P;
      }
    }

    if (L) {
      if (!(v->trackInfo[t] & TRACK_COMPRESSED)) {
        CopyIntoRing(s, s->writePos, chunk.data, L);
      } else if (s->transformDecoder) {
        L = DecodeTransform(s, chunk, L, s->ringSize - queued - P);
      } else {
        uint32_t written =
            DpcmDecode(chunk.data, chunk.data + chunk.bytes, L, DpcmScratch, s->ringStart, s->ringEnd, s->writePos);
        // A payload that decodes short (malformed, or a layout of its own) leaves silence.
        if (written < L) FillRing(s, RingAdvance(s, s->writePos, written), L - written);
      }
    }
    s->deliveredBytes += P + L;
    s->writePos = RingAdvance(s, s->writePos, L);
    s->queuedBytes.fetch_add(P + L);
  }

  if (ExpectedBytes(c) > c->deliveredBytes) {
    ResetExpected(c);
    c->expectedBytes = c->deliveredBytes;
  }
}

bool SoundFrameDue(Vexo* v) {
  if (!v->clockPending || v->soundOff) return true;
  SoundTrack* c = v->tracks[v->clockTrack];
  uint32_t p = InstalledSoundDriver.played_bytes(c);
  if (p + 8 < ExpectedBytes(c)) return false;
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

void RewindSoundTracks(Vexo* v) {
  if (v->clockTrack == -1 || v->tracks[v->clockTrack]->deliveredBytes == 0) return;
  for (SoundTrack* s : v->tracks) {
    if (!s) continue;
    InstalledSoundDriver.flush_track(s);
    SoundBusyHold hold;
    s->readPos = s->writePos;
    s->queuedBytes = 0;
    ResetExpected(s);
    s->expectedBytes = 0;
    s->deliveredBytes = 0;
  }
}

void SoundOff(Vexo* v) {
  if (v->clockTrack == -1) return;
  if (v->soundOff) return Service();
  v->soundOff = 1;
  v->soundOffFrame = v->currentFrame;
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
}

uint32_t ClockTrackTopUps(const Vexo* v) { return v->clockTrack == -1 ? 0 : v->tracks[v->clockTrack]->topUpCount; }

void ServiceSoundDriver() { Service(); }
