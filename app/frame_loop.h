#pragma once
// One pass of the frame loop: palette, decoding, drawing, caption and the end of a pass.
#include "vexo/vexo.h"

void PlayFrame(Vexo* vexo);
