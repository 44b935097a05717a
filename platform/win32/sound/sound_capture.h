#pragma once
// The WAV file receiving what the sound device played: 16-bit stereo, its header kept up to
// date after every write so that the file is complete whenever the process ends. A write
// that fails (a full disk) stops the capture with one line on stderr and leaves the file
// holding the whole frames written before it, its header saying so; a stopped capture
// stays stopped until it is closed.
#include <cstdint>

bool OpenSoundCapture(const char* path, uint32_t rate);
// The rate of the open or stopped capture; 0 when none was opened.
uint32_t SoundCaptureRate();
void WriteSoundCapture(const int16_t* frames, uint32_t count);
void CloseSoundCapture();
