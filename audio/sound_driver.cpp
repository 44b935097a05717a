#include "audio/sound_driver.h"

SoundDriver InstalledSoundDriver;
