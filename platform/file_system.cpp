// File identity, the own path, binary stdout and a byte search, for Linux and Windows.
#include "platform/file_system.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <limits.h>
#include <unistd.h>
#endif

#ifdef _WIN32

namespace {

// Volume serial number and file index: the file's identity (st_ino is 0 here).
bool FileIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION* info) {
  // Zero access rights are enough to query attributes, the full share flags avoid conflicts with
  // other handles on the file, and FILE_FLAG_BACKUP_SEMANTICS lets directories open too.
  HANDLE file = CreateFileA(path.c_str(),
                            0,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr,
                            OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool ok = GetFileInformationByHandle(file, info) != 0;
  CloseHandle(file);
  return ok;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION ia, ib;
  // A file index is unique only within its volume, so the serial number must agree as well; a path
  // that cannot be opened makes the answer false.
  return FileIdentity(a, &ia) && FileIdentity(b, &ib) && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

std::string OwnExecutablePath() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  // A count equal to the buffer size means the path was cut off, so it is answered as unknown.
  return n > 0 && n < sizeof path ? std::string(path, n) : std::string();
}

void BinaryStdout() {
  // Text still in the buffer has to leave under the old mode, before the switch changes how
  // newlines are written.
  std::fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
}

#else

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string OwnExecutablePath() {
  char self[PATH_MAX];
  // readlink adds no terminating null, so the string is built from the returned count; a failure
  // gives -1 and therefore an empty path.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  return n > 0 ? std::string(self, size_t(n)) : std::string();
}

void BinaryStdout() {}

#endif

const void* FindBytes(const void* haystack, size_t haystackSize, const void* needle, size_t needleSize) {
  const char* h = static_cast<const char*>(haystack);
  const char* n = static_cast<const char*>(needle);
  const char* at = std::search(h, h + haystackSize, n, n + needleSize);
  // std::search answers the end when nothing matches, and that becomes null. An empty needle
  // matches at the start, which in an empty haystack is also the end, so needleSize keeps that
  // case a match.
  return at == h + haystackSize && needleSize ? nullptr : at;
}
