#pragma once
// presents.tsv beside the captured PNGs: per PNG written, its file name, the milliseconds
// from the first window's creation to the present (3 decimals, monotonic clock) and the
// captured area's size (WIDTHxHEIGHT), tab-separated, flushed line by line.
#include <cstdint>

#include "platform/win32/win32_types.h"

// Appends the line of one PNG; the file is started afresh when a run first logs into a
// directory.
void LogPresent(const char* directory, const char* pngName, uint64_t presentNs, const RECT& area);
