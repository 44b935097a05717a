#pragma once
// The pictures of a sound-only encode: one small still picture, for as long as the sound lasts.
#include <string>

#include "tools/vexotool/encode/encoder.h"

// Frames of a 32 x 24 black picture at the options' frame rate, enough to carry the
// longest track; false with a reason when a sound file cannot be read.
bool StillFramesForSound(const EncodeOptions& options, FrameSource* source, std::string* error);
