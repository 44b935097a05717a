#pragma once
// Mixes streams into one run of device frames: each stream rendered at its own rate,
// resampled when it has a resampler, and summed.
#include <cstdint>

struct SoundStream;

struct SoundMixer {
  uint32_t maxFrames;
  float* left;  // the mix
  float* right;
  float* streamLeft;  // one stream's frames
  float* streamRight;
};

// Buffers for runs of at most maxFrames frames; null on failure.
SoundMixer* CreateMixer(uint32_t maxFrames);
void FreeMixer(SoundMixer* mixer);
// Mixes frames (<= maxFrames) frames of the streams into mixer->left and mixer->right.
void MixStreams(SoundMixer* mixer, SoundStream* const* streams, uint32_t count, uint32_t frames);
