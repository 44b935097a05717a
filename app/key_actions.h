#pragma once
// The keys the driver acts on between frames (codes of the player window's key queue).
#include "vexo/vexo.h"

void ActOnKey(Vexo* vexo, int code);
// Quit: no further file and no further pass of the list; the current file ends.
void QuitPlayback();
