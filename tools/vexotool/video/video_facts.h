#pragma once
// What `vexotool info` prints about an open video: a text summary or one JSON line.
#include "vexo/vexo.h"

void PrintVideoFacts(const Vexo* vexo, bool json);
