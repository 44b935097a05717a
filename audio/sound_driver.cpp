// The installed sound driver (all null until one is installed).
#include "audio/sound_driver.h"

SoundDriver InstalledSoundDriver;
