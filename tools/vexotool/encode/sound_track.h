#pragma once
// The sound tracks of an encode: what was asked for, the lead ahead of the pictures, and each frame's chunk.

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
  size_t leadFrames = 0;        // frames of sound that frame 0 carries beyond its own
  std::vector<int16_t> stream;  // the samples the chunks carry (silence past its end)
  uint64_t decodedBytes = 0;    // sound in all regular frames' chunks
  uint64_t chunkBytes = 0;      // bytes of all regular frames' chunks
};

// Sound runs one second ahead of the pictures, as the player's clock expects: frame 0
// carries its own sound and the next second's, frame k the sound of frame k + lead. The
// lead in frames for a frame time in 10-microsecond units (0: unpaced).
size_t SoundLeadFrames(int64_t frameTime);

// frames: the regular frames of the video. With loop, the sound past the video's end starts
// it again (a ring frame loops without a restart of the sound); otherwise it is silence.
bool PrepareSoundTrack(SoundTrackEncoder* t, const TrackRequest& request, int64_t frameTime, size_t frames, bool loop,
                       std::string* error);
// Appends a chunk (length field first) with the sound of frame times first to end - 1
// (which may reach past the last frame); returns false when there is none for this track.
bool AppendSoundChunk(SoundTrackEncoder* t, size_t first, size_t end, std::vector<uint8_t>* out);
// True for a frame that has no sound of its own for this track: a transform track whose
// blocks last longer than a frame, or a frame shorter than 4 bytes of sound.
bool SoundFrameEmpty(const SoundTrackEncoder& t, size_t k);
const char* CodecName(SoundCodec codec);
