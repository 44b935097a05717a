#include "app/playback_state.h"

PlaybackState playback;
