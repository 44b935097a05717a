// The SDL2 backend: one audio device of 16-bit stereo, its callback pulling the mix.
#include <SDL.h>

#include "platform/win32/sdl/library_messages.h"
#include "platform/win32/sound/sound_backends.h"
#include "platform/win32/sound/sound_device.h"

namespace {

// Opens an SDL playback device whose callback thread pulls finished blocks from RenderSoundDevice;
// a nonzero sdlDevice means that the device and SDL's audio subsystem are both held.
SDL_AudioDeviceID sdlDevice = 0;

void SDLCALL FillAudio(void*, Uint8* stream, int length) {
  // A stereo frame takes 4 bytes, so a length of 2048 asks for 512 frames.
  RenderSoundDevice(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(length) / 4);
}

}  // namespace

bool OpenSdlSound(uint32_t wantRate, uint32_t* rate, uint32_t* periodFrames, std::string* error) {
  RouteLibraryMessages();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *error = SDL_GetError();
    return false;
  }
  SDL_AudioSpec want = {}, have = {};
  want.freq = static_cast<int>(wantRate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 512;  // about 12 ms: the latency beyond the queued sound
  want.callback = FillAudio;
  // Only the rate may differ from the request; SDL converts format and channels itself, which
  // keeps FillAudio's 4 bytes a frame true.
  sdlDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (!sdlDevice) {
    *error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  *rate = static_cast<uint32_t>(have.freq);
  *periodFrames = have.samples;
  SDL_PauseAudioDevice(sdlDevice, 0);
  return true;
}

void CloseSdlSound() {
  if (!sdlDevice) return;
  // Waits for a running callback, so the caller must not hold the device lock.
  SDL_CloseAudioDevice(sdlDevice);
  sdlDevice = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
