#pragma once
// The wait loop after each frame: clicks, messages, keys, focus, and sleeping until the next
// frame is due. Returns when it is due, or with playback.fileEnding set when the file ends.
#include "vexo/vexo.h"

void WaitForNextFrame(Vexo* vexo);
