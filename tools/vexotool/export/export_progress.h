#pragma once
// The progress line of an export on stderr, rewritten in place: frames done of the total
// and the speed against real time. Shown only when enabled (stderr is a terminal).
#include <chrono>
#include <cstdint>

struct ExportProgress {
  bool enabled = false;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now(), last = start;
  bool shown = false;
};

// done of total frames, each lasting frameTime (10-microsecond units).
void UpdateExportProgress(ExportProgress* p, uint64_t done, uint64_t total, uint32_t frameTime);
// Clears the line if one was shown.
void EndExportProgress(ExportProgress* p);
