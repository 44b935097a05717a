#pragma once
// The one sound device of the layer. Every open waveOut device and DirectSound buffer is a
// stream attached to it; the device mixes them (resampled to its rate) into one output:
// - sdl: an SDL2 audio device;
// - virtual: no hardware, a thread consuming the mix in real time by the monotonic clock;
// - none: no device; waveOutOpen and DirectSoundCreate fail.
// VEXO_SOUND chooses (default: sdl when it opens, else virtual); VEXO_CAPTURE_AUDIO names a
// WAV file (16-bit stereo at the device rate) receiving the mix while streams are attached.
#include <cstdint>
#include <mutex>
#include <string>

struct SoundStream;

enum class SoundBackend { automatic, sdl, virtualDevice, none };

struct SoundDeviceSettings {
  SoundBackend backend = SoundBackend::automatic;
  // Rate of the virtual device; 0 = the rate of the first stream attached to an idle device
  // (so one stream plays without resampling) kept within 8000 to 192000, or the capture
  // file's rate once one is open.
  uint32_t rate = 0;
  std::string capturePath;  // empty: no capture
};

// The settings given by VEXO_SOUND and VEXO_CAPTURE_AUDIO.
SoundDeviceSettings SoundSettingsFromEnvironment();

// Replaces the settings (read from the environment until this is called): closes the device
// and finishes the capture file. Answers false, changing nothing, while streams are attached.
bool ConfigureSoundDevice(const SoundDeviceSettings& settings);

// False when the settings say there is no sound device.
bool SoundDeviceEnabled();

// Guards the attached streams and everything their Render reads.
std::mutex& SoundDeviceLock();

// Attaches a stream (its rate set), opening the device when it is closed. Call without the
// device lock. False when there is no device or no memory.
bool AttachSoundStream(SoundStream* stream);
// After this returns the device no longer touches the stream. Call without the device lock.
void DetachSoundStream(SoundStream* stream);

struct SoundDeviceInfo {
  SoundBackend backend;   // sdl or virtualDevice while open, none while closed
  uint32_t rate;          // frames per second
  uint32_t periodFrames;  // frames the device usually mixes at a time
};
SoundDeviceInfo CurrentSoundDevice();
// The same, with the device lock held by the caller.
SoundDeviceInfo CurrentSoundDeviceLocked();

// The gains of the device's whole mix (1: as the streams give it), with the device lock
// held by the caller.
void SetSoundDeviceGainLocked(float left, float right);

// For the backends: mixes frames frames of every attached stream into interleaved 16-bit
// stereo and passes them to the capture while streams are attached. Answers whether any
// stream was attached (silence otherwise).
bool RenderSoundDevice(int16_t* out, uint32_t frames);
