#pragma once
// The two real sound backends behind the sound device. Each calls RenderSoundDevice from
// its own thread.
#include <cstdint>
#include <string>

// sdl/sound_backend_sdl.cpp: opens the SDL2 audio device (16-bit stereo, about wantRate);
// answers the rate and the period it got, or false with the reason.
bool OpenSdlSound(uint32_t wantRate, uint32_t* rate, uint32_t* periodFrames, std::string* error);
void CloseSdlSound();

// sound/sound_backend_virtual.cpp: starts the clock-driven consumer at rate frames per
// second.
bool StartVirtualSound(uint32_t rate, uint32_t periodFrames);
// Returns once the consumer thread has ended.
void StopVirtualSound();
