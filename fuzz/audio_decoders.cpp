// Drives arbitrary bytes through the two sound decoders: as one raw chunk for a chosen
// decoder and layout (first byte below 0x80), or as a Vexo file whose every usable track
// is decoded chunk by chunk into a ring as the feed does (first byte 0x80 or above).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "decode/dpcm.h"
#include "decode/transform_decoder.h"
#include "vexo/header.h"
#include "vexo/vexo.h"

namespace {

constexpr uint32_t kRing = 16384;
constexpr uint32_t kMostFrames = 64;
const uint32_t kRates[8] = {8000, 11025, 22050, 32000, 44100, 48000, 1, 0xFFFFFF};

uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Writes n bytes at pos in the ring, wrapping; answers the new position.
uint8_t* RingCopy(std::vector<uint8_t>& ring, uint8_t* pos, const uint8_t* src, uint32_t n) {
  uint8_t* end = ring.data() + ring.size();
  while (n) {
    const uint32_t room = uint32_t(end - pos), step = n < room ? n : room;
    std::memcpy(pos, src, step);
    pos += step;
    src += step;
    n -= step;
    if (pos == end) pos = ring.data();
  }
  return pos;
}

// Transform blocks from data up to end until `length` bytes came out or the data ran out.
uint8_t* DecodeBlocks(TransformDecoder* d, const uint8_t* data, const uint8_t* end, uint32_t length,
                      std::vector<uint8_t>& ring, uint8_t* pos) {
  for (uint32_t produced = 0; produced < length && data < end;) {
    const int16_t* samples;
    uint32_t bytes;
    TransformDecodeBlock(d, &samples, &bytes, data, end, &data);
    pos = RingCopy(ring, pos, reinterpret_cast<const uint8_t*>(samples), bytes);
    produced += bytes;
  }
  return pos;
}

void RawChunk(const uint8_t* data, size_t size) {
  if (size < 6) return;
  const uint32_t length = (uint32_t(data[2]) | uint32_t(data[3]) << 8) % kRing;
  std::vector<uint8_t> ring(1 + (uint32_t(data[4]) << 6 | data[5]) % kRing);
  uint8_t* pos = ring.data() + (uint32_t(data[5]) * 7) % ring.size();
  // The chunk in a buffer of its exact size.
  std::vector<uint8_t> chunk(data + 6, data + size);
  const uint8_t* begin = chunk.data();
  const uint8_t* end = begin + chunk.size();
  if ((data[0] & 2) == 0) {
    std::vector<uint32_t> scratch(DPCM_SCRATCH_SIZE / 4);
    DpcmDecode(begin, end, length, scratch.data(), ring.data(), ring.data() + ring.size(), pos);
    return;
  }
  TransformDecoder* d = TransformOpen(kRates[data[1] & 7], data[1] & 8 ? 2 : 1, data[0] & 1);
  if (!d) return;
  // Twice, so that the second chunk is crossfaded with the first.
  for (int pass = 0; pass < 2; ++pass) pos = DecodeBlocks(d, begin, end, length, ring, pos);
  TransformClose(d);
}

struct Track {
  uint32_t info = 0;
  TransformDecoder* transform = nullptr;
  std::vector<uint8_t> ring;
  uint8_t* pos = nullptr;
};

void VexoTracks(const uint8_t* data, size_t size) {
  Vexo* v = VexoOpenMemory(data, uint32_t(size), 0, -1);
  if (!v) return;
  Track tracks[7];
  std::vector<uint32_t> scratch(DPCM_SCRATCH_SIZE / 4);
  for (int t = 0; t < 7; ++t) {
    Track& s = tracks[t];
    s.info = v->trackInfo[t];
    if (!TrackUsable(s.info)) continue;
    if (s.info & (TRACK_DCT | TRACK_TRANSFORM))
      s.transform = TransformOpen(TrackRate(s.info), s.info & TRACK_STEREO ? 2 : 1, s.info & TRACK_DCT ? 1 : 0);
    s.ring.resize(kRing);
    s.pos = s.ring.data();
  }
  const uint32_t frames = v->frameCount < kMostFrames ? v->frameCount : kMostFrames;
  for (uint32_t k = 0; k < frames && !v->readFailed; ++k) {
    for (int t = 0; t < 7; ++t) {
      Track& s = tracks[t];
      const uint8_t* chunk = v->soundChunks[t];
      if (s.ring.empty() || !chunk) continue;
      const uint32_t chunkLength = Le32(chunk);
      const uint8_t* end = chunk + chunkLength;
      if (!(s.info & TRACK_COMPRESSED)) {
        s.pos = RingCopy(s.ring, s.pos, chunk + 4, (chunkLength - 4) % kRing);
        continue;
      }
      if (chunkLength < 8) continue;
      const uint32_t frameBytes = (s.info & TRACK_STEREO ? 2 : 1) * (s.info & TRACK_16BIT ? 2 : 1);
      uint32_t length = Le32(chunk + 4) % kRing;
      length -= length % frameBytes;
      if (s.transform) {
        s.pos = DecodeBlocks(s.transform, chunk + 8, end, length, s.ring, s.pos);
      } else {
        DpcmDecode(chunk + 8, end, length, scratch.data(), s.ring.data(), s.ring.data() + s.ring.size(), s.pos);
        s.pos = s.ring.data() + (s.pos - s.ring.data() + length) % s.ring.size();
      }
    }
    VexoAdvanceFrame(v);
  }
  for (Track& s : tracks)
    if (s.transform) TransformClose(s.transform);
  VexoClose(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 0xFFFFFFF0u) return 0;
  if (data[0] < 0x80) {
    RawChunk(data, size);
  } else {
    std::vector<uint8_t> image(data + 1, data + size);  // an exact copy: reads past it are caught
    VexoTracks(image.data(), image.size());
  }
  return 0;
}
