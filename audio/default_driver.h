#pragma once
// The player's default sound driver: fills the library's default-driver hook with waveOut.

// Makes opening a track install the waveOut driver when no driver is installed.
void RegisterDefaultSoundDriver();
