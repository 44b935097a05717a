// Appending a line to presents.tsv for each captured present.
#include "platform/win32/desktop/presents_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "platform/win32/desktop/desktop_state.h"

namespace {

// Keeps one log open between calls and writes each line at an offset it tracks itself, so an
// incomplete line can be cut off again. A change of directory closes the old log and starts an
// empty one. After a failed write the log is closed and its directory forgotten, and the caller
// gets errno and the path.
int gLog = -1;
off_t gLogBytes = 0;  // whole lines written
std::string gLogDirectory;

}  // namespace

bool LogPresent(const char* directory, const char* pngName, uint64_t presentNs, const RECT& area,
                std::string* failedPath) {
  const std::string path = std::string(directory) + "/presents.tsv";
  if (gLog < 0 || gLogDirectory != directory) {
    if (gLog >= 0) close(gLog);
    gLogDirectory = directory;
    gLogBytes = 0;
    gLog = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (gLog < 0) {
      *failedPath = path;
      return false;
    }
  }
  const Desktop& d = TheDesktop();
  // Whole microseconds, printed as milliseconds with three decimals: 2,345,678 ns becomes 2345 and
  // prints as 2.345. A present not later than the first window logs 0.
  const uint64_t us = d.firstWindowSeen && presentNs > d.firstWindowNs ? (presentNs - d.firstWindowNs) / 1000u : 0;
  char line[128];
  const int length = std::snprintf(line,
                                   sizeof line,
                                   "%s\t%" PRIu64 ".%03u\t%ldx%ld\n",
                                   pngName,
                                   us / 1000u,
                                   static_cast<unsigned>(us % 1000u),
                                   static_cast<long>(area.right - area.left),
                                   static_cast<long>(area.bottom - area.top));
  ssize_t put;
  do put = pwrite(gLog, line, static_cast<size_t>(length), gLogBytes);
  while (put < 0 && errno == EINTR);
  // Only a complete line advances the offset. A short write sets no errno, so ENOSPC is reported
  // for it.
  if (put == length) {
    gLogBytes += put;
    return true;
  }
  // A part of the line is taken back: the file ends with the last whole line.
  const int error = put < 0 ? errno : ENOSPC;
  (void)!ftruncate(gLog, gLogBytes);
  close(gLog);
  gLog = -1;
  gLogDirectory.clear();
  *failedPath = path;
  // Restored last, since ftruncate and close may have changed it.
  errno = error;
  return false;
}
