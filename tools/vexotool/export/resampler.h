#pragma once
// Sound of any rate at 48 kHz, the rate of Opus, through libsoxr.
#include <cstddef>
#include <string>
#include <vector>

#include <soxr.h>

struct Resampler {
  soxr_t soxr = nullptr;  // none when the rate already is 48 kHz
  unsigned channels = 1;
  double ratio = 1;
};

constexpr unsigned kOpusRate = 48000;

bool OpenResampler(Resampler* r, unsigned inputRate, unsigned channels, std::string* error);
// Appends to `out` the resampled sound of `frames` interleaved sample frames.
void Resample(Resampler* r, const float* in, size_t frames, std::vector<float>* out);
// Appends what the filter still holds once the input has ended.
void FinishResampling(Resampler* r, std::vector<float>* out);
void CloseResampler(Resampler* r);
