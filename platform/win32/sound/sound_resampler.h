#pragma once
// Rate conversion of stereo float frames with a Kaiser-windowed sinc filter: 48 taps,
// 256 phases with linear interpolation between them, cut-off at 92% of the lower of the two
// Nyquist rates, unity gain at DC. Output frame n is the input signal at time n * in/out
// (no delay); the filter looks 24 input frames ahead.
#include <cstdint>

struct SoundResampler;

// Supplies `frames` input frames (silence where there is none).
using ResamplerSource = void (*)(void* context, float* left, float* right, uint32_t frames);

// For output runs of at most maxFrames frames; null on failure.
SoundResampler* CreateResampler(uint32_t inRate, uint32_t outRate, uint32_t maxFrames);
void FreeResampler(SoundResampler* resampler);
// Forgets the input seen so far, as if newly created.
void ResetResampler(SoundResampler* resampler);
// Writes frames (<= maxFrames) output frames, pulling exactly the input they need.
void Resample(SoundResampler* resampler, ResamplerSource source, void* context, float* left, float* right,
              uint32_t frames);
