#pragma once
// One track's sound laid out by frame time, as the player's clock plays it: the chunks'
// sound is one stream, and a chunk never starts before its own frame's time (silence
// fills the gap when a file carries less sound than its pictures last).
#include <cstdint>
#include <vector>

#include "tools/vexotool/audio/track_audio.h"

struct Vexo;

struct SoundLayout {
  TrackAudio track;
  uint32_t rate = 0, channels = 0;
  uint32_t frameTime = 0;        // 10-microsecond units, not 0
  std::vector<uint8_t> pending;  // decoded bytes short of a whole sample frame
  std::vector<float> samples;    // interleaved, sample frames `start` on
  uint64_t start = 0;
};

// Track t of v (usable, v paced); false when memory runs out.
bool OpenSoundLayout(SoundLayout* s, const Vexo* v, int t);
void CloseSoundLayout(SoundLayout* s);
// The sample frame at which frame k is shown.
uint64_t FrameSoundStart(const SoundLayout& s, uint64_t k);
// Adds frame k's chunk (as soundChunks holds it).
void PlaceSoundChunk(SoundLayout* s, uint64_t k, const uint8_t* chunk);
// Moves the sound up to sample frame `end` (silence where there is none) to `out`,
// interleaved; only sound after it stays.
void TakeSound(SoundLayout* s, uint64_t end, std::vector<float>* out);
