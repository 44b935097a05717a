#pragma once
// Parsing of the current frame: its chunks and its palette.
#include "vexo/vexo.h"

// Locates the chunks of currentFrame (wrapping first when it is past the end), applies its
// palette and sets the palette flags.
void ParseFrame(Vexo* vexo);
