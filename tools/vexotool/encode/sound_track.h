#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/vexotool/encode/sound_input.h"
#include "tools/vexotool/encode/transform_encoder.h"

enum class SoundCodec { kPcm, kDpcm, kDct, kRdft };

struct TrackRequest {
  int index = 0;  // 0-6
  std::string path;
  SoundCodec codec = SoundCodec::kPcm;
  int quality = 5;
};

// One sound track being written: its samples and how each frame's chunk is made.
struct SoundTrackEncoder {
  TrackRequest request;
  InputSound sound;
  int bits = 16;                // sample size of the track
  uint32_t trackInfo = 0;       // the header's description word
  uint32_t bytesPerSecond = 0;  // of the decoded sound
  int64_t frameTime = 0;        // 10-microsecond units
  TransformEncoder transform;
  uint64_t decodedBytes = 0;    // sound in all regular frames' chunks
  uint64_t chunkBytes = 0;      // bytes of all regular frames' chunks
};

bool PrepareSoundTrack(SoundTrackEncoder* t, const TrackRequest& request, int64_t frameTime,
                       std::string* error);
// Appends regular frame k's chunk (length field first); returns false when the frame
// carries no sound for this track. Sound past the input's end is silence.
bool AppendSoundChunk(SoundTrackEncoder* t, size_t k, std::vector<uint8_t>* out);
const char* CodecName(SoundCodec codec);
