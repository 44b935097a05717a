// Opening a named file by the descriptor's own name, which the services layer takes as it is.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/win32/win32_kernel.h"
#include "tools/vexotool/video/input_file.h"

HANDLE OpenInputAsWritten(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO is not waited for
  if (fd < 0) return INVALID_HANDLE_VALUE;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int why = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    close(fd);
    errno = why;
    return INVALID_HANDLE_VALUE;
  }
  const std::string byDescriptor = "/proc/self/fd/" + std::to_string(fd);
  HANDLE handle = CreateFileA(
      byDescriptor.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  const int why = errno;
  close(fd);
  errno = why;
  return handle;
}
