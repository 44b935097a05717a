#pragma once
// The 104-byte file header and the facts derived from it.
#include <cstdint>

constexpr uint32_t VEXO_HEADER_SIZE = 104;

struct VexoHeader {
  char signature[4];
  uint32_t width;
  uint32_t height;
  uint32_t frameCount;
  int32_t frameRate;
  uint32_t videoFlags;
  uint32_t audioSize[7];
  uint32_t treesSize;
  uint32_t monoMaskTreeSize;
  uint32_t monoColourTreeSize;
  uint32_t fullTreeSize;
  uint32_t typeTreeSize;
  uint32_t trackInfo[7];
  uint32_t reserved;
};
static_assert(sizeof(VexoHeader) == VEXO_HEADER_SIZE);

// videoFlags bits.
constexpr uint32_t VIDEO_RING_FRAME = 1;
constexpr uint32_t VIDEO_INTERLACED = 2;
constexpr uint32_t VIDEO_DOUBLED = 4;

// trackInfo bits.
constexpr uint32_t TRACK_RATE_MASK = 0xFFFFFF;
constexpr uint32_t TRACK_DCT = 1u << 26;
constexpr uint32_t TRACK_TRANSFORM = 1u << 27;
constexpr uint32_t TRACK_STEREO = 1u << 28;
constexpr uint32_t TRACK_16BIT = 1u << 29;
constexpr uint32_t TRACK_PRESENT = 1u << 30;
constexpr uint32_t TRACK_COMPRESSED = 1u << 31;

// Decodes the little-endian header bytes; answers whether the signature is "VXO2" or "VXO4".
bool ParseVexoHeader(const uint8_t* bytes, VexoHeader* header);
bool IsVexoSignature(const char* signature);
// 4 for "VXO4" (full-block sub-modes), 2 for "VXO2".
int VexoVersion(const char* signature);

// Frame time in 10-microsecond units of a frame-rate field (0: unpaced).
uint32_t FrameTimeOf(int32_t frameRate);
// Stored frames: frameCount plus the ring frame.
uint64_t StoredFrameCount(uint32_t frameCount, uint32_t videoFlags);

bool TrackUsable(uint32_t info);
uint32_t TrackRate(uint32_t info);
uint32_t TrackBytesPerSecond(uint32_t info);
// "pcm", "dpcm", "dct" or "rdft".
const char* TrackCodecName(uint32_t info);
