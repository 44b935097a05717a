#pragma once
// Decoding the sound chunks of one track of an open video as the player's feed does: PCM
// copied, DPCM and transform-coded chunks decoded, every chunk bounded by its own length.
#include <cstdint>
#include <vector>

struct Vexo;
struct TransformDecoder;

struct TrackAudio {
  uint32_t info = 0;        // the track's description word
  uint32_t frameBytes = 1;  // bytes of one sample frame in the track's format
  uint32_t bytesPerSecond = 0;
  uint32_t ringSize = 0;  // the player's ring: no chunk delivers more
  TransformDecoder* transform = nullptr;
  void* dpcmScratch = nullptr;
  std::vector<uint8_t> output;  // the last chunk's PCM
  uint32_t cutChunks = 0;       // chunks whose decoded length was cut to the ring size
};

// Sets up track t of v (a usable track); false when memory runs out.
bool OpenTrackAudio(TrackAudio* a, const Vexo* v, int t);
void CloseTrackAudio(TrackAudio* a);

// Decodes the chunk at `chunk` (its 32-bit length field first, as soundChunks holds it) into
// a->output.
void DecodeTrackChunk(TrackAudio* a, const uint8_t* chunk);
