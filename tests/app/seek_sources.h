#pragma once
// What vexoplay showed and played on files made elsewhere (tests/support/made_elsewhere.h),
// placed against `vexotool frames` and `vexotool audio`.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/app/player_fixture.h"
#include "tests/support/made_elsewhere.h"

// The file as vexotool gives it: every frame's picture (RGB, video size) and the tracks'
// sound mixed as the sound device mixes them (stereo, 16-bit, at the tracks' rate).
struct SourceReference {
  std::vector<std::vector<uint8_t>> frames;
  std::vector<int16_t> sound;  // interleaved left, right
  int rate = 0;
  double samplesPerFrame = 0;
};
std::string LoadReference(const std::string& path, SourceReference* reference);

// Which frame each present showed (-1: none of the file's pictures), repeats left out;
// quantise: compare colours with this many low bits of each component dropped (16-bit
// screens); scale: the picture drawn at this whole-number scale.
std::vector<int> ShownFrames(const PlayerRun& run, const SourceReference& reference, int quantise = 0, int scale = 1);

// A stretch of the capture that plays the reference without a break.
struct SoundRun {
  long captureStart = 0, captureEnd = 0;  // samples of the capture (per channel)
  long sourceStart = 0;                   // sample of the reference at captureStart
};
// The runs of the capture (16-bit stereo WAV), each traced back to where its sound starts
// (fade-in included); runs shorter than minimum samples are left out.
std::vector<SoundRun> SoundRuns(const std::string& wav, const SourceReference& reference, long minimum,
                                std::vector<int16_t>* capture = nullptr);
