// The one sound device: its streams mixed and played through SDL or a virtual device.
#include "platform/win32/sound/sound_device.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win32/sound/sound_backends.h"
#include "platform/win32/sound/sound_capture.h"
#include "platform/win32/sound/sound_mixer.h"
#include "platform/win32/sound/sound_pcm.h"
#include "platform/win32/sound/sound_resampler.h"
#include "platform/win32/sound/sound_stream.h"

namespace {

// Keeps a list of attached streams and mixes them into 16-bit stereo whenever a backend thread
// calls RenderSoundDevice. The first attach opens a backend, SDL if possible and otherwise the
// virtual one, and the last detach closes only the virtual one. Settings come from the environment
// unless ConfigureSoundDevice has set them before. Control calls hold `control` throughout and
// take `lock` briefly for what the render thread shares; that thread takes only `lock`.
constexpr uint32_t kMaxStreams = 64;
// The mixer and the resamplers are created for blocks of this size, so RenderSoundDevice must not
// mix more at a time.
constexpr uint32_t kMixFrames = 4096;
constexpr uint32_t kSdlRate = 44100;
constexpr uint32_t kMinVirtualRate = 8000;
constexpr uint32_t kMaxVirtualRate = 192000;

// `info`, `streams` and `streamCount` are written with both mutexes held, so holding either one is
// enough to read them.
struct Device {
  std::mutex control;  // serialises attach, detach and configuration (taken before `lock`)
  std::mutex lock;
  bool configured = false;
  SoundDeviceSettings settings;
  bool shutdownRegistered = false;
  bool sdlOpen = false;      // kept open once opened, until reconfigured or exit
  bool virtualOpen = false;  // runs while streams are attached
  SoundDeviceInfo info = {SoundBackend::none, 0, 0};
  SoundMixer* mixer = nullptr;
  SoundStream* streams[kMaxStreams] = {};
  uint32_t streamCount = 0;
  float gainLeft = 1, gainRight = 1;  // the device volume, applied to the whole mix
};

Device& TheDevice() {
  static Device* device = new Device;  // never destroyed: backend threads may outlive statics
  return *device;
}

// Needs `control` held: the first use fills in the settings, and the reference points into the
// device.
const SoundDeviceSettings& Settings(Device& d) {
  if (!d.configured) {
    d.settings = SoundSettingsFromEnvironment();
    d.configured = true;
  }
  return d.settings;
}

// With `control` held and no stream attached.
void CloseDevice(Device& d) {
  // The backends stop before `lock` is taken, since stopping waits for a thread that may itself be
  // waiting for `lock` in RenderSoundDevice.
  if (d.virtualOpen) StopVirtualSound();
  if (d.sdlOpen) CloseSdlSound();
  d.virtualOpen = d.sdlOpen = false;
  std::lock_guard<std::mutex> lock(d.lock);
  d.info = {SoundBackend::none, 0, 0};
}

void Shutdown() {
  Device& d = TheDevice();
  std::lock_guard<std::mutex> control(d.control);
  CloseDevice(d);
  CloseSoundCapture();
}

// With `control` held: makes the device run, choosing its rate for a stream of streamRate.
bool OpenDevice(Device& d, uint32_t streamRate) {
  // A running device keeps its rate; AttachSoundStream gives a stream of another rate a resampler.
  if (d.sdlOpen || d.virtualOpen) return true;
  const SoundDeviceSettings& settings = Settings(d);
  if (settings.backend == SoundBackend::none) return false;
  if (!d.mixer && !(d.mixer = CreateMixer(kMixFrames))) return false;
  if (!d.shutdownRegistered) {
    std::atexit(Shutdown);
    d.shutdownRegistered = true;
  }
  SoundDeviceInfo info = {SoundBackend::none, 0, 0};
  // An explicit choice of SDL also falls back to the virtual device when SDL fails.
  if (settings.backend != SoundBackend::virtualDevice) {
    std::string error;
    if (OpenSdlSound(kSdlRate, &info.rate, &info.periodFrames, &error)) {
      info.backend = SoundBackend::sdl;
      d.sdlOpen = true;
    } else {
      std::fprintf(stderr, "vexo: no SDL sound device (%s); using the virtual sound device\n", error.c_str());
    }
  }
  if (info.backend == SoundBackend::none) {
    // A WAV file has one rate for its whole length, so a capture from an earlier session decides
    // before the stream does: after a session at 22050, a stream of 44100 is resampled to 22050.
    info.rate = settings.rate ? settings.rate : SoundCaptureRate() ? SoundCaptureRate() : streamRate;
    if (info.rate < kMinVirtualRate) info.rate = kMinVirtualRate;
    if (info.rate > kMaxVirtualRate) info.rate = kMaxVirtualRate;
    // At 44100 this is 220 frames.
    info.periodFrames = info.rate / 200 ? info.rate / 200 : 1;  // 5 ms
    info.backend = SoundBackend::virtualDevice;
  }
  {
    std::lock_guard<std::mutex> lock(d.lock);
    d.info = info;
  }
  // The capture outlives virtual sessions, so later ones append to the same file. A capture that
  // failed still reports its rate and is not tried again until it is closed. Failing to open one
  // does not stop the sound.
  if (!settings.capturePath.empty() && !SoundCaptureRate()) {
    OpenSoundCapture(settings.capturePath.c_str(), info.rate);
  }
  if (info.backend == SoundBackend::virtualDevice) {
    if (!StartVirtualSound(info.rate, info.periodFrames)) {
      CloseDevice(d);
      return false;
    }
    d.virtualOpen = true;
  }
  return true;
}

// The match is case-sensitive; unset, empty and unknown values all mean automatic, the last with a
// message.
SoundBackend ParseBackend(const char* value) {
  if (!value || !*value) return SoundBackend::automatic;
  if (!std::strcmp(value, "sdl")) return SoundBackend::sdl;
  if (!std::strcmp(value, "virtual")) return SoundBackend::virtualDevice;
  if (!std::strcmp(value, "none")) return SoundBackend::none;
  std::fprintf(stderr, "vexo: VEXO_SOUND=%s is not sdl, virtual or none; ignored\n", value);
  return SoundBackend::automatic;
}

}  // namespace

// Leaves the rate as the settings structure initialises it.
SoundDeviceSettings SoundSettingsFromEnvironment() {
  SoundDeviceSettings settings;
  settings.backend = ParseBackend(std::getenv("VEXO_SOUND"));
  if (const char* path = std::getenv("VEXO_CAPTURE_AUDIO")) settings.capturePath = path;
  return settings;
}

// Refused while a stream is attached. Otherwise the device and capture close now, and the new
// settings take effect at the next attach.
bool ConfigureSoundDevice(const SoundDeviceSettings& settings) {
  Device& d = TheDevice();
  std::lock_guard<std::mutex> control(d.control);
  {
    // Released before CloseDevice, which takes it again; `control` keeps new streams out in
    // between.
    std::lock_guard<std::mutex> lock(d.lock);
    if (d.streamCount) return false;
  }
  CloseDevice(d);
  CloseSoundCapture();
  d.settings = settings;
  d.configured = true;
  return true;
}

// Consults the settings only; true does not mean that a device could be opened.
bool SoundDeviceEnabled() {
  Device& d = TheDevice();
  std::lock_guard<std::mutex> control(d.control);
  return Settings(d).backend != SoundBackend::none;
}

// For callers of the functions ending in Locked. It must not be held when attaching or detaching,
// which take `control` first and then this non-recursive mutex.
std::mutex& SoundDeviceLock() { return TheDevice().lock; }

// Keeps the bare pointer, so the stream must stay alive until DetachSoundStream returns.
bool AttachSoundStream(SoundStream* stream) {
  Device& d = TheDevice();
  std::lock_guard<std::mutex> control(d.control);
  if (d.streamCount == kMaxStreams || !OpenDevice(d, stream->rate)) return false;
  SoundResampler* resampler = nullptr;
  if (stream->rate != d.info.rate) {
    // Built outside `lock`, so the render thread does not wait for it.
    resampler = CreateResampler(stream->rate, d.info.rate, kMixFrames);
    if (!resampler) {
      // Closes a virtual device that would be left running without streams.
      if (!d.streamCount && d.virtualOpen) CloseDevice(d);
      return false;
    }
  }
  // The resampler and the list entry appear under one lock, so mixing cannot meet the stream
  // without its resampler.
  std::lock_guard<std::mutex> lock(d.lock);
  stream->resampler = resampler;
  d.streams[d.streamCount++] = stream;
  return true;
}

void DetachSoundStream(SoundStream* stream) {
  Device& d = TheDevice();
  std::lock_guard<std::mutex> control(d.control);
  SoundResampler* resampler = nullptr;
  uint32_t remaining;
  {
    std::lock_guard<std::mutex> lock(d.lock);
    for (uint32_t i = 0; i < d.streamCount; ++i) {
      if (d.streams[i] != stream) continue;
      // The last stream fills the gap, so order is not kept: removing A from A, B, C leaves C, B.
      d.streams[i] = d.streams[--d.streamCount];
      resampler = stream->resampler;
      stream->resampler = nullptr;
      break;
    }
    remaining = d.streamCount;
  }
  // Mixing runs under `lock` and the stream has left the list, so the render thread can no longer
  // be using the resampler.
  FreeResampler(resampler);
  // The virtual device lives for one session of attached streams, so that the next session
  // can take its rate afresh; the SDL device stays open.
  if (!remaining && d.virtualOpen) CloseDevice(d);
}

SoundDeviceInfo CurrentSoundDevice() {
  std::lock_guard<std::mutex> lock(TheDevice().lock);
  return TheDevice().info;
}

// The caller already holds the device lock; CurrentSoundDevice would deadlock there.
SoundDeviceInfo CurrentSoundDeviceLocked() { return TheDevice().info; }

// Fills `frames` interleaved stereo frames and answers whether streams were attached at the last
// block. A request of 10000 is split into 4096, 4096 and 1808, with the lock released between
// blocks so that control calls can get in.
bool RenderSoundDevice(int16_t* out, uint32_t frames) {
  Device& d = TheDevice();
  bool any = false;
  while (frames) {
    uint32_t n = frames < kMixFrames ? frames : kMixFrames;
    {
      std::lock_guard<std::mutex> lock(d.lock);
      any = d.streamCount != 0;
      if (any) {
        MixStreams(d.mixer, d.streams, d.streamCount, n);
        if (d.gainLeft != 1 || d.gainRight != 1)
          for (uint32_t i = 0; i < n; ++i) {
            d.mixer->left[i] *= d.gainLeft;
            d.mixer->right[i] *= d.gainRight;
          }
        EncodePcm16(d.mixer->left, d.mixer->right, n, out);
      }
    }
    if (any) {
      // Done after releasing `lock`, so a slow disk does not hold up callers waiting for it.
      // Silence rendered with no stream attached is not captured.
      WriteSoundCapture(out, n);
    } else {
      std::memset(out, 0, n * 2 * sizeof(int16_t));
    }
    out += 2 * n;
    frames -= n;
  }
  return any;
}

// With the lock held by the caller, a block never mixes the old left gain with the new right one.
void SetSoundDeviceGainLocked(float left, float right) {
  Device& d = TheDevice();
  d.gainLeft = left;
  d.gainRight = right;
}
