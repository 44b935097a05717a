// The player's default sound driver: waveOut, through the library's hook.
#include "audio/default_driver.h"

#include "audio/waveout_driver.h"
#include "vexo/sound_driver.h"

void RegisterDefaultSoundDriver() { InstallDefaultSoundDriver = UseWaveOut; }
