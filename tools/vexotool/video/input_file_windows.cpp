// Opening a named file on Windows: the system's own CreateFileA, regular files only.
#include <cerrno>
#include <string>

#include "platform/win32/win32_kernel.h"
#include "tools/vexotool/video/input_file.h"

HANDLE OpenInputAsWritten(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    errno = EISDIR;
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = CreateFileA(
      path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    errno = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
    return INVALID_HANDLE_VALUE;
  }
  if (GetFileType(handle) != FILE_TYPE_DISK) {  // a device or a pipe
    CloseHandle(handle);
    errno = EINVAL;
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}
