#pragma once
// Releasing a video record.
#include "vexo/vexo.h"

// Releases every buffer of the record, closes its file when closeFile is set, clears and
// releases the record itself. The sound tracks must be closed already.
void DiscardVexo(Vexo* vexo, bool closeFile);
