#pragma once
// The sound files that an encode's tracks are made from.

#include <cstdint>
#include <string>
#include <vector>

// A sound file read with libsndfile: interleaved 16-bit samples; `bits` is 8 when the
// file holds 8-bit samples (their values are then multiples of 256).
struct InputSound {
  int rate = 0, channels = 0, bits = 16;
  std::vector<int16_t> samples;
};

bool LoadSound(const std::string& path, InputSound* sound, std::string* error);
