// The driver a track set-up installs when none is installed: the web sound driver.
#include "audio/waveout_driver.h"
#include "web/sound/web_sound_driver.h"

bool UseWaveOut() { return UseWebSound(); }
