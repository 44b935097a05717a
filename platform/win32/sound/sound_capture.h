#pragma once
// The WAV file receiving what the sound device played: 16-bit stereo, its header kept up to
// date after every write so that the file is complete whenever the process ends.
#include <cstdint>

bool OpenSoundCapture(const char* path, uint32_t rate);
// 0 when no capture is open.
uint32_t SoundCaptureRate();
void WriteSoundCapture(const int16_t* frames, uint32_t count);
void CloseSoundCapture();
