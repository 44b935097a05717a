// The POSIX side of writing outputs: stat identities, mkstemp, rename and signal clean-up.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/vexotool/output/output_platform.h"

namespace {

// Answers questions about paths with stat, realpath and access, and creates and renames temporary
// files. A small fixed table of watched paths is shared between the normal code and a signal
// handler, which deletes the listed files and then lets the signal end the program. The handlers
// go in with the first watched file, and fixed arrays are used because a handler must not allocate
// memory. A path stays listed until it is forgotten, so callers forget it only once the file is
// renamed or removed.
constexpr int kWatchSlots = 4;
// Written before `used` is set and left alone while it is: the handler reads them.
char watched[kWatchSlots][PATH_MAX];
volatile sig_atomic_t used[kWatchSlots];
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void RemoveWatched(int signal) {
  for (int i = 0; i < kWatchSlots; ++i)
    if (used[i]) unlink(watched[i]);
  // With the default action back, raising the signal again ends the program with the status of
  // that signal. It is blocked while its handler runs, so it takes effect on return.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  raise(signal);
}

void InstallHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (const int s : kSignals) {
    struct sigaction old {};
    sigaction(s, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // as under nohup: stay ignored
    struct sigaction action {};
    action.sa_handler = RemoveWatched;
    sigemptyset(&action.sa_mask);
    // Blocking the other signals too keeps a second one from interrupting the clean-up.
    for (const int t : kSignals) sigaddset(&action.sa_mask, t);
    sigaction(s, &action, nullptr);
  }
}

}  // namespace

PathKind KindOfPath(const std::string& path, FileIdentity* identity) {
  struct stat info;
  // A link that leads nowhere also gives ENOENT, so it counts as missing.
  if (stat(path.c_str(), &info) != 0) return errno == ENOENT ? PathKind::kMissing : PathKind::kUnknown;
  if (identity) *identity = {uint64_t(info.st_dev), uint64_t(info.st_ino)};
  if (S_ISREG(info.st_mode)) return PathKind::kRegular;
  if (S_ISDIR(info.st_mode)) return PathKind::kDirectory;
  if (S_ISFIFO(info.st_mode)) return PathKind::kFifo;
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return PathKind::kDevice;
  return PathKind::kOther;
}

std::string ResolvedPath(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return path;
  std::string out = resolved;
  std::free(resolved);
  return out;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string SpoolFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

std::string CreateTemporaryFile(const std::string& folder, const std::string& stem, int mode) {
  std::string pattern = folder + "/." + stem + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return "";
  if (mode < 0) {
    // The umask can only be read by setting it, so it is put back at once. With a umask of 022 the
    // mode becomes 0666 & ~022 = 0644.
    const mode_t mask = umask(0);
    umask(mask);
    mode = int(0666 & ~mask);
  }
  // mkstemp creates the file for its owner alone; fchmod sets the wanted bits, and the umask does
  // not apply to it.
  fchmod(fd, mode_t(mode));
  close(fd);
  return name.data();
}

bool ReplaceFile(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

void RemoveFile(const std::string& path) { unlink(path.c_str()); }

// A rename needs write permission on the folder, not on the file replaced, so the file's own
// permission is asked for here.
bool MayWrite(const std::string& path) { return access(path.c_str(), W_OK) == 0; }

int ModeOfFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

bool WatchTemporaryFile(const std::string& path) {
  // The slot must hold the closing NUL as well, so a path of PATH_MAX bytes is already too long.
  if (path.size() >= PATH_MAX) return false;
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
      unlink(watched[i]);
      used[i] = 0;
    }
}
