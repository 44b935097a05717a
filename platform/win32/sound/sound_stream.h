#pragma once
// A source of sound mixed into the sound device: an open waveOut device or a DirectSound
// buffer. The device calls Render with the device lock held (SoundDeviceLock()); every
// field a stream's Render reads is guarded by that lock.
#include <cstdint>

struct SoundResampler;

struct SoundStream {
  virtual ~SoundStream() = default;
  // Writes `frames` frames at the stream's own rate into left and right, consuming them:
  // silence where the stream has nothing to play.
  virtual void Render(float* left, float* right, uint32_t frames) = 0;

  uint32_t rate = 0;                    // frames per second
  SoundResampler* resampler = nullptr;  // set by the device when rate differs from its own
};
