#pragma once
// Reads every switch of the line into settings, cutting it out; what is left is the file
// list. A "/" left over shows the help text and answers false.
#include <string>

#include "app/player_settings.h"

bool ParseSwitches(PlayerSettings& settings, std::string& line);
