// Opening a video file by its name for the tools' checks: in the page, a file handed over by name.
#include <cerrno>
#include <string>

#include "platform/win32/win32_kernel.h"
#include "tools/vexotool/video/input_file.h"

HANDLE OpenInputAsWritten(const std::string& path) {
  HANDLE handle = CreateFileA(
      path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) errno = ENOENT;
  return handle;
}
