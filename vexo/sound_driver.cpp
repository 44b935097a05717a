// The installed sound driver and the default-driver hook (null until filled).
#include "vexo/sound_driver.h"

SoundDriver InstalledSoundDriver;
bool (*InstallDefaultSoundDriver)() = nullptr;
