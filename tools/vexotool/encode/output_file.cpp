// An encode's output written through a temporary file beside it and renamed into place on success.
#include "tools/vexotool/encode/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/file_system.h"

namespace {

// Picks the path an encode writes to and settles the result afterwards. BeginOutputFile fills in
// an OutputFile, the caller writes to its writePath, and then CommitOutputFile or
// AbandonOutputFile ends the job. The temporary flag marks a file still to be renamed or removed;
// both clear it, so abandoning after a commit does nothing. Error texts come from errno, so Fail
// has to run before another call can change it.
bool Fail(const std::string& path, const char* what, std::string* error) {
  *error = path + ": " + what + " (" + std::strerror(errno) + ")";
  return false;
}

std::string Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool BeginOutputFile(const std::string& path, OutputFile* out, std::string* error) {
  *out = OutputFile{};
  out->target = path;
  const std::string resolved = ResolvedPath(path);  // follow links to the file they name
  if (!resolved.empty()) out->target = resolved;
  struct stat info;
  if (stat(out->target.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      // stat succeeded here, so errno has to be set by hand for the message.
      errno = EISDIR;
      return Fail(path, "cannot write the output", error);
    }
    if (!S_ISREG(info.st_mode)) {  // a device or a pipe: written in place, never replaced
      if (access(out->target.c_str(), W_OK) != 0) return Fail(path, "cannot write the output", error);
      out->writePath = out->target;
      return true;
    }
  } else if (errno != ENOENT) {
    return Fail(path, "cannot write the output", error);
  }
  // The same folder keeps the later rename within one file system.
  std::string pattern = out->target + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return Fail(Folder(out->target), "cannot create the output file here", error);
  // umask can only be read by setting it, hence the second call. mkstemp makes the file private to
  // its owner; a mask of 022 gives the usual 0644.
  const mode_t mask = umask(0);
  umask(mask);
  SetFileMode(fd, 0666 & ~mask);
  close(fd);
  out->writePath = name.data();
  out->temporary = true;
  return true;
}

bool CommitOutputFile(OutputFile* out, std::string* error) {
  if (!out->temporary) return true;
  if (!ReplaceFileByRename(out->writePath, out->target)) {
    Fail(out->target, "cannot replace the output file", error);
    AbandonOutputFile(out);
    return false;
  }
  out->temporary = false;
  return true;
}

void AbandonOutputFile(OutputFile* out) {
  if (out->temporary) std::remove(out->writePath.c_str());
  out->temporary = false;
}
