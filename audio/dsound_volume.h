#pragma once
// DirectSound attenuation of the player's volume steps.
#include <cstdint>

// Attenuation in hundredths of a decibel for volume steps 0..127 (0 = the device's silence).
int16_t DirectSoundVolumeTable(int index);
