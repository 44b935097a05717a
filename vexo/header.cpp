// Parsing the file header, and the frame time, stored frames and track facts derived from it.
#include "vexo/header.h"

#include <cstring>

namespace {

// Assembles the value byte by byte, so neither the host's byte order nor the alignment of p
// matters.
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

bool IsVexoSignature(const char* signature) {
  return !std::memcmp(signature, "VXO2", 4) || !std::memcmp(signature, "VXO4", 4);
}

// Looks only at the fourth character, so the signature must have passed IsVexoSignature.
int VexoVersion(const char* signature) { return signature[3] == '4' ? 4 : 2; }

// Reads 104 bytes, which the caller must supply. All fields are filled even when the answer is
// false, and only the signature is checked.
bool ParseVexoHeader(const uint8_t* bytes, VexoHeader* header) {
  std::memcpy(header->signature, bytes, 4);
  header->width = Le32(bytes + 4);
  header->height = Le32(bytes + 8);
  header->frameCount = Le32(bytes + 12);
  header->frameRate = int32_t(Le32(bytes + 16));
  header->videoFlags = Le32(bytes + 20);
  for (int t = 0; t < 7; ++t) header->audioSize[t] = Le32(bytes + 24 + 4 * t);
  header->treesSize = Le32(bytes + 52);
  header->monoMaskTreeSize = Le32(bytes + 56);
  header->monoColourTreeSize = Le32(bytes + 60);
  header->fullTreeSize = Le32(bytes + 64);
  header->typeTreeSize = Le32(bytes + 68);
  for (int t = 0; t < 7; ++t) header->trackInfo[t] = Le32(bytes + 72 + 4 * t);
  header->reserved = Le32(bytes + 100);
  return IsVexoSignature(header->signature);
}

uint32_t FrameTimeOf(int32_t frameRate) {
  if (frameRate > 0) return uint32_t(frameRate) * 100;
  // Unsigned negation is defined even for the lowest int32_t; a rate of 0 stays 0, unpaced.
  return uint32_t(0) - uint32_t(frameRate);
}

uint64_t StoredFrameCount(uint32_t frameCount, uint32_t videoFlags) {
  // The masked flag is added as a number, so VIDEO_RING_FRAME has to be 1 for this to count one
  // frame.
  return uint64_t(frameCount) + (videoFlags & VIDEO_RING_FRAME);
}

uint32_t TrackRate(uint32_t info) { return info & TRACK_RATE_MASK; }

bool TrackUsable(uint32_t info) { return TrackRate(info) != 0 && (info & (TRACK_PRESENT | TRACK_DCT)) != 0; }

// The rate of decoded sound: 22050 Hz, stereo, 16-bit gives 88200.
uint32_t TrackBytesPerSecond(uint32_t info) {
  return TrackRate(info) * (info & TRACK_STEREO ? 2 : 1) * (info & TRACK_16BIT ? 2 : 1);
}

const char* TrackCodecName(uint32_t info) {
  // TRACK_DCT is tested first, so it decides the name even when other codec bits are set.
  if (info & TRACK_DCT) return "dct";
  if (info & TRACK_TRANSFORM) return "rdft";
  return info & TRACK_COMPRESSED ? "dpcm" : "pcm";
}
