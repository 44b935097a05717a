// The export's progress line, rewritten at most every 250 ms and cleared at the end.
#include "tools/vexotool/export/export_progress.h"

#include <cstdio>

void UpdateExportProgress(ExportProgress* p, uint64_t done, uint64_t total, uint32_t frameTime) {
  if (!p->enabled) return;
  const auto now = std::chrono::steady_clock::now();
  // An update with done equal to total skips the limit, so the final count is shown.
  if (done < total &&
      (now - p->last < std::chrono::milliseconds(250) || now - p->start < std::chrono::milliseconds(250)))
    return;
  p->last = now;
  p->shown = true;
  const double seconds = std::chrono::duration<double>(now - p->start).count();
  // There are 100000 units in a second: 250 frames of 4000 units last 10 seconds, and done in 2
  // seconds they give 5.0x.
  const double speed = seconds > 0 ? double(done) * frameTime / 100000.0 / seconds : 0;
  std::fprintf(stderr,
               "\rexport: frame %llu of %llu, %.1fx real time   ",
               (unsigned long long)done,
               (unsigned long long)total,
               speed);
  std::fflush(stderr);
}

void EndExportProgress(ExportProgress* p) {
  // Spaces overwrite the line, and the second carriage return leaves the cursor at its start.
  if (p->shown) std::fprintf(stderr, "\r%60s\r", "");
  p->shown = false;
}
