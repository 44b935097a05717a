#pragma once
// The sound driver over DirectSound: one looping secondary buffer per track.

// Installs the DirectSound driver (object: one to use, or null to create on demand).
struct IDirectSound;
bool SelectDirectSound(IDirectSound* object);
bool DirectSoundDriverInstalled();
// The window DirectSound's cooperative level is set for.
struct HWND__;
void SetSoundWindow(HWND__* window);
