#pragma once
// Opening the video a name denotes: a file ("name" with the default extension rule), a video
// at an offset inside a file ("name|offset"), one inside the player's own executable
// (":offset"), or, in closingMode, the built-in closing animation.
#include <string>

#include "vexo/vexo.h"

// The name with ".Vxo" appended when its last part has no extension.
std::string WithDefaultExtension(const std::string& name);
// Opens the source of playback.currentName; null on failure (any handle opened is closed).
Vexo* OpenSource();
