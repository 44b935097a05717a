// The Windows side of writing outputs: file indexes as identities, MoveFileExA replacing,
// temporaries by CREATE_NEW, and removing them on Ctrl+C or Ctrl+Break.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>

#include "tools/vexotool/output/output_platform.h"

#undef ReplaceFile  // the system's macro for ReplaceFileA; ours is another call

namespace {

// Answers the same questions about paths through Win32 calls, whose last error SetErrno turns into
// errno so that shared code can report it. Temporary files get a name made from the process id and
// a counter, and are listed in a small fixed table that the signal handler also reads. The
// handlers are installed with the first watched file; when one runs, it deletes the listed files
// and lets the signal end the program. A path stays in the table until it is forgotten, after its
// file is renamed or removed.
constexpr int kWatchSlots = 4;
// Written before `used` is set and left alone while it is: the handler reads them.
char watched[kWatchSlots][MAX_PATH];
volatile std::sig_atomic_t used[kWatchSlots];
const int kSignals[] = {SIGINT, SIGTERM, SIGBREAK};

// Reads the last error of the thread, so it has to run before another system call can replace that
// value. Codes without a case of their own become EIO.
void SetErrno() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: errno = EACCES; break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: errno = EEXIST; break;
    case ERROR_DISK_FULL: errno = ENOSPC; break;
    default: errno = EIO;
  }
}

void RemoveWatched(int signal) {
  for (int i = 0; i < kWatchSlots; ++i)
    if (used[i]) DeleteFileA(watched[i]);
  // The default action must be back before the signal is raised again, or the raise would enter
  // this handler once more instead of ending the program.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void InstallHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (const int s : kSignals) std::signal(s, RemoveWatched);
}

}  // namespace

PathKind KindOfPath(const std::string& path, FileIdentity* identity) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return PathKind::kMissing;
    // Devices (NUL, CON) and pipes have no attributes: ask an open handle.
    HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      SetErrno();
      return PathKind::kUnknown;
    }
    // The path exists but has no attributes, so the type of the open handle decides: a character
    // device such as NUL is a device, a pipe is treated as a FIFO.
    const DWORD type = GetFileType(h);
    CloseHandle(h);
    return type == FILE_TYPE_CHAR ? PathKind::kDevice : type == FILE_TYPE_PIPE ? PathKind::kFifo : PathKind::kOther;
  }
  if (identity) {
    // Asking for no access rights is enough to read the file's identity, and sharing everything
    // avoids conflicts with other users of the file. Folders can be opened only with
    // FILE_FLAG_BACKUP_SEMANTICS.
    HANDLE h = CreateFileA(path.c_str(),
                           0,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr,
                           OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS,
                           nullptr);
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (!known) {
      SetErrno();
      return PathKind::kUnknown;
    }
    *identity = {info.dwVolumeSerialNumber, uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
  }
  return attributes & FILE_ATTRIBUTE_DIRECTORY ? PathKind::kDirectory : PathKind::kRegular;
}

std::string ResolvedPath(const std::string& path) {
  char full[MAX_PATH];
  const DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  // On success n is the length without the NUL; when the buffer is too small it is the size
  // needed, so a value past the buffer means nothing was stored and the path is used as given.
  return n > 0 && n < sizeof full ? std::string(full, n) : path;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : ".";
  // A root keeps its separator: "C:\out.png" gives "C:\", since "C:" alone would mean the current
  // folder of that drive. "dir\out.png" gives "dir".
  return slash == 0 || (slash == 2 && path[1] == ':') ? path.substr(0, slash + 1) : path.substr(0, slash);
}

std::string SpoolFolder() {
  char folder[MAX_PATH];
  const DWORD n = GetTempPathA(sizeof folder, folder);
  if (n == 0 || n >= sizeof folder) return ".";
  std::string out(folder, n);
  // GetTempPathA ends the path with a backslash, and CreateTemporaryFile adds its own. A root such
  // as "C:\" has three characters and stays whole.
  if (out.size() > 3 && (out.back() == '\\' || out.back() == '/')) out.pop_back();
  return out;
}

// Windows keeps no permission bits beyond read-only: `mode` leaves the file writable.
std::string CreateTemporaryFile(const std::string& folder, const std::string& stem, int) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 64; ++attempt) {
    char suffix[24];
    // Process id and counter are both in hexadecimal: process 6700 on its first try gives
    // ".1a2c1". The counter is static, so later calls and retries move on to new names.
    std::snprintf(suffix, sizeof suffix, ".%lx%x", GetCurrentProcessId(), ++counter);
    const std::string name = folder + "\\." + stem + suffix;
    HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      return name;
    }
    // CREATE_NEW refuses a name that is taken, which is the one failure worth another try; after
    // others, such as a missing folder, a new name would not help.
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  SetErrno();
  return "";
}

bool ReplaceFile(const std::string& from, const std::string& to) {
  // Without MOVEFILE_COPY_ALLOWED a move to another volume fails, so the temporary has to be on
  // the target's volume. Write-through makes the call return only after the move has reached the
  // disk.
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  SetErrno();
  return false;
}

void RemoveFile(const std::string& path) { DeleteFileA(path.c_str()); }

bool MayWrite(const std::string& path) {
  // The file is opened for writing but not changed: OPEN_EXISTING neither creates nor truncates
  // it. A read-only file fails here with access denied.
  HANDLE h = CreateFileA(path.c_str(),
                         GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr,
                         OPEN_EXISTING,
                         0,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    SetErrno();
    return false;
  }
  CloseHandle(h);
  return true;
}

int ModeOfFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return -1;
  // CreateTemporaryFile ignores its mode here, so this value does not alter the new file.
  return attributes & FILE_ATTRIBUTE_READONLY ? 0444 : 0666;
}

bool WatchTemporaryFile(const std::string& path) {
  if (path.size() >= MAX_PATH) return false;
  InstallHandlers();
  for (int i = 0; i < kWatchSlots; ++i) {
    if (used[i]) continue;
    std::memcpy(watched[i], path.c_str(), path.size() + 1);
    used[i] = 1;
    return true;
  }
  return false;
}

void ForgetTemporaryFile(const std::string& path) {
  for (int i = 0; i < kWatchSlots; ++i)
    if (used[i] && path == watched[i]) used[i] = 0;
}

void RemoveTemporaryFiles() {
  for (int i = 0; i < kWatchSlots; ++i)
    if (used[i]) {
      DeleteFileA(watched[i]);
      used[i] = 0;
    }
}
