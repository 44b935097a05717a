#include "app/player_settings.h"

PlayerSettings playerSettings;
