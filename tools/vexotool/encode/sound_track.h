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
  size_t frames = 0;            // regular frames of the video
  TransformEncoder transform;
  uint64_t decodedBytes = 0;    // sound in all regular frames' chunks
  uint64_t chunkBytes = 0;      // bytes of all regular frames' chunks
};

// frames: the regular frames of the video.
bool PrepareSoundTrack(SoundTrackEncoder* t, const TrackRequest& request, int64_t frameTime, size_t frames,
                       std::string* error);
// Appends a chunk (length field first) with the sound of regular frames first to end - 1;
// returns false when there is none for this track. Sound past the input's end is silence.
bool AppendSoundChunk(SoundTrackEncoder* t, size_t first, size_t end, std::vector<uint8_t>* out);
// True for a frame that has no sound of its own for this track: a transform track whose
// blocks last longer than a frame, or a frame shorter than 4 bytes of sound.
bool SoundFrameEmpty(const SoundTrackEncoder& t, size_t k);
const char* CodecName(SoundCodec codec);
