#pragma once
// The changed rectangles of the last decoded frame, and their modes.
#include <cstdint>

#include "vexo/output.h"
#include "vexo/vexo.h"

// Modes of VexoNextRect.
constexpr int RECT_MERGED = 0;    // several rectangles, merged while worthwhile
constexpr int RECT_BOUNDING = 1;  // one bounding rectangle
constexpr int RECT_QUEUED = 2;    // only rectangles already queued

// Next changed rectangle of the last decoded frame into rectX/Y/Width/Height: 1, or 0
// when none is left.
int VexoNextRect(Vexo* vexo, int mode);

// Next run of changed groups from the map (height 4, picture pixels): 1, or 0 when the
// map is exhausted.
int NextDirtyRun(OutputDescriptor* output, VexoRun* run);
