// Decoding one track's sound chunks as the player's feed does, into PCM.
#include "tools/vexotool/audio/track_audio.h"

#include <algorithm>
#include <cstring>

#include "decode/dpcm.h"
#include "decode/transform_decoder.h"
#include "platform/aligned_alloc.h"
#include "vexo/header.h"
#include "vexo/vexo.h"

namespace {

uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Two frames plus one second of sound rounded to 4 KiB, at least 8 KiB, as the player sizes it.
uint32_t PlayerRingSize(uint32_t bytesPerSecond, uint32_t frameTime) {
  const uint64_t frameBytesFx = uint64_t(bytesPerSecond) * 1024 * frameTime / 100000;
  const uint64_t size = (frameBytesFx / 512 + bytesPerSecond + 4095) / 4096 * 4096;
  return size < 8192 ? 8192 : size > 0x7FFFF000u ? 0x7FFFF000u : uint32_t(size);
}

}  // namespace

bool OpenTrackAudio(TrackAudio* a, const Vexo* v, int t) {
  const uint32_t info = v->trackInfo[t];
  a->info = info;
  a->frameBytes = (info & TRACK_STEREO ? 2 : 1) * (info & TRACK_16BIT ? 2 : 1);
  a->bytesPerSecond = TrackBytesPerSecond(info);
  a->ringSize = PlayerRingSize(a->bytesPerSecond, v->frameTime);
  if (info & (TRACK_DCT | TRACK_TRANSFORM)) {
    a->transform = TransformOpen(TrackRate(info), info & TRACK_STEREO ? 2 : 1, info & TRACK_DCT ? 1 : 0);
    if (!a->transform) return false;
  } else {
    a->dpcmScratch = AllocAligned(DPCM_SCRATCH_SIZE);
    if (!a->dpcmScratch) return false;
  }
  // Room for usual chunks; a larger one grows it (a header's rate can make the ring huge).
  a->output.reserve(std::min<uint32_t>(a->ringSize, 1u << 20) + (a->transform ? a->transform->blockBytes : 0));
  return true;
}

void CloseTrackAudio(TrackAudio* a) {
  if (a->transform) TransformClose(a->transform);
  FreeAligned(a->dpcmScratch);
  a->transform = nullptr;
  a->dpcmScratch = nullptr;
}

void DecodeTrackChunk(TrackAudio* a, const uint8_t* chunk) {
  a->output.clear();
  const uint32_t chunkLength = Le32(chunk);  // at least 4, inside the frame
  const uint8_t* end = chunk + chunkLength;
  if (!(a->info & TRACK_COMPRESSED)) {
    a->output.assign(chunk + 4, end);
    return;
  }
  // The decoded length, never more than the ring holds.
  uint32_t length = chunkLength >= 8 ? Le32(chunk + 4) : 0;
  if (length > a->ringSize) {
    length = a->ringSize;
    ++a->cutChunks;
  }
  const uint8_t* data = chunkLength >= 8 ? chunk + 8 : end;
  if (a->transform) {
    // Whole blocks until the length is reached or the coded data runs out, as the feed does.
    while (a->output.size() < length && data < end) {
      const int16_t* samples;
      uint32_t bytes;
      TransformDecodeBlock(a->transform, &samples, &bytes, data, end, &data);
      const auto* p = reinterpret_cast<const uint8_t*>(samples);
      a->output.insert(a->output.end(), p, p + bytes);
    }
    return;
  }
  // DPCM in whole sample frames; what the payload leaves unwritten stays silent.
  length -= length % a->frameBytes;
  a->output.assign(length, a->info & TRACK_16BIT ? 0 : 128);
  if (length)
    DpcmDecode(data, end, length, a->dpcmScratch, a->output.data(), a->output.data() + length, a->output.data());
}
