// The playback driver's state for the run.
#include "app/playback_state.h"

PlaybackState playback;
