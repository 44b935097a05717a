// Appending a line to presents.tsv for each captured present.
#include "platform/win32/desktop/presents_log.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "platform/win32/desktop/desktop_state.h"

namespace {

std::FILE* gLog = nullptr;
std::string gLogDirectory;

}  // namespace

void LogPresent(const char* directory, const char* pngName, uint64_t presentNs, const RECT& area) {
  if (!gLog || gLogDirectory != directory) {
    if (gLog) std::fclose(gLog);
    gLogDirectory = directory;
    const std::string path = gLogDirectory + "/presents.tsv";
    gLog = std::fopen(path.c_str(), "w");
    if (!gLog) {
      std::fprintf(stderr, "vexo: cannot write %s\n", path.c_str());
      return;
    }
  }
  const Desktop& d = TheDesktop();
  const uint64_t us = d.firstWindowSeen && presentNs > d.firstWindowNs ? (presentNs - d.firstWindowNs) / 1000u : 0;
  std::fprintf(gLog,
               "%s\t%" PRIu64 ".%03u\t%ldx%ld\n",
               pngName,
               us / 1000u,
               static_cast<unsigned>(us % 1000u),
               static_cast<long>(area.right - area.left),
               static_cast<long>(area.bottom - area.top));
  std::fflush(gLog);
}
