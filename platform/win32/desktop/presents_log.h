#pragma once
// presents.tsv beside the captured PNGs: per PNG written, its file name, the milliseconds
// from the first window's creation to the present (3 decimals, monotonic clock) and the
// captured area's size (WIDTHxHEIGHT), tab-separated, flushed line by line.
#include <cstdint>
#include <string>

#include "platform/win32/win32_types.h"

// Appends the line of one PNG; the file is started afresh when a run first logs into a
// directory. False when the line could not be written (errno set, the path of the log in
// *failedPath); the file then ends at the line before.
bool LogPresent(const char* directory, const char* pngName, uint64_t presentNs, const RECT& area,
                std::string* failedPath);
