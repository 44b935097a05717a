// The player settings of the run.
#include "app/player_settings.h"

PlayerSettings playerSettings;
