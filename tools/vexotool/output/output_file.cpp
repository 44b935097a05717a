// Writing outputs through temporary files that are renamed or copied into place.
#include "tools/vexotool/output/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/vexotool/output/output_platform.h"

namespace {

// Outputs are built in a temporary file and reach their real destination only on commit.
// BeginOutputFile refuses unsuitable targets, chooses between renaming and copying out, and
// creates and watches the temporary file. The caller then writes and closes writePath and calls
// CommitOutputFile, or AbandonOutputFile when its own work failed. The OutputFile carries the
// choice between these calls, and its `temporary` flag tells whether a file is still there to
// remove. System failures travel through errno, which WithReason turns into text.
bool Fail(const std::string& name, const std::string& what, std::string* error) {
  *error = name + ": " + what;
  return false;
}

std::string BaseName(const std::string& path) {
#ifdef _WIN32
  const size_t slash = path.find_last_of("/\\");
#else
  const size_t slash = path.rfind('/');
#endif
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Copies the spooled file to the stream; false with errno set.
bool CopyTo(const std::string& from, FILE* to) {
  FILE* in = std::fopen(from.c_str(), "rb");
  if (!in) return false;
  char buffer[65536];
  bool ok = true;
  for (size_t n; ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) ok = std::fwrite(buffer, 1, n, to) == n;
  ok = ok && !std::ferror(in);
  // fclose may change errno, so the value left by a failed read or write is kept for the caller's
  // message.
  const int saved = errno;
  std::fclose(in);
  errno = saved;
  // Flushing here brings a late write error, such as a full disk, into the result while it can
  // still be reported.
  return ok && std::fflush(to) == 0;
}

// The input that is the same file as `name` (device and inode), or empty.
std::string SameFileAmong(const std::string& name, const std::vector<std::string>& inputs) {
  FileIdentity out;
  if (KindOfPath(name, &out) == PathKind::kMissing) return "";
  for (const std::string& in : inputs) {
    FileIdentity id;
    const PathKind kind = KindOfPath(in, &id);
    // An input of unknown kind may have no identity filled in, so it is not compared.
    if (kind != PathKind::kMissing && kind != PathKind::kUnknown && id == out) return in;
  }
  return "";
}

}  // namespace

// An errno of 0 would read as success, so callers clear errno first and a failure that sets none
// reads as an I/O error.
std::string WithReason(const std::string& what) { return what + " (" + std::strerror(errno ? errno : EIO) + ")"; }

bool BeginOutputFile(const std::string& name, const std::vector<std::string>& inputs, OutputStdout dash,
                     OutputFile* out, std::string* error, int mode) {
  *out = OutputFile{};
  out->name = name;
  if (name.empty()) return Fail("vexotool", "an empty output name", error);
  std::string folder;
  if (name == "-") {
    if (dash == OutputStdout::kRefused)
      return Fail(name, "this output cannot go to stdout (it is rewritten in place when complete); name a file", error);
    out->copyOut = true;
    folder = SpoolFolder();
  } else {
    errno = 0;
    const PathKind kind = KindOfPath(name, nullptr);
    const std::string same = SameFileAmong(name, inputs);
    if (!same.empty()) return Fail(name, "is the same file as the input " + same + "; refusing to overwrite it", error);
    switch (kind) {
      case PathKind::kMissing:
      case PathKind::kRegular: break;
      case PathKind::kFifo: out->copyOut = true; break;
      case PathKind::kDirectory: return Fail(name, "is a folder, not a file", error);
      case PathKind::kDevice: return Fail(name, "is a device, not a file; refusing to write it", error);
      case PathKind::kOther: return Fail(name, "is not a regular file; refusing to write it", error);
      case PathKind::kUnknown: return Fail(name, WithReason("cannot write the output"), error);
    }
    out->target = ResolvedPath(name);
    // A file the user may not write is not replaced behind its back.
    if (kind == PathKind::kRegular && !MayWrite(out->target)) return Fail(name, WithReason("cannot write it"), error);
    // A rename cannot cross file systems, so a regular output has its temporary in the target's
    // own folder; one that is copied out can be spooled elsewhere.
    folder = out->copyOut ? SpoolFolder() : FolderOf(out->target);
    // The renamed file brings its own permissions, so the old file's are taken over unless the
    // caller asked for a mode.
    if (mode < 0 && kind == PathKind::kRegular) mode = ModeOfFile(out->target);
  }
  errno = 0;
  out->writePath = CreateTemporaryFile(folder, out->copyOut ? "vexotool" : BaseName(out->target), mode);
  if (out->writePath.empty())
    return Fail(out->copyOut ? folder : FolderOf(name), WithReason("cannot create the output file here"), error);
  out->temporary = true;
  if (!WatchTemporaryFile(out->writePath)) {
    AbandonOutputFile(out);
    return Fail(name, "too many outputs open at once", error);
  }
  return true;
}

bool CommitOutputFile(OutputFile* out, std::string* error) {
  if (!out->temporary) return true;
  errno = 0;
  bool ok;
  if (!out->copyOut) {
    ok = ReplaceFile(out->writePath, out->target);
  } else if (out->target.empty()) {
    ok = CopyTo(out->writePath, stdout);
  } else {
    FILE* fifo = std::fopen(out->target.c_str(), "wb");
    ok = fifo && CopyTo(out->writePath, fifo);
    // The errno of a failed open or copy wins over that of fclose; a failing fclose supplies the
    // reason only when the copy went well.
    const int saved = errno;
    if (fifo && std::fclose(fifo) != 0 && ok)
      ok = false;
    else
      errno = saved;
  }
  if (!ok) {
    // The reason is built before the clean-up, whose own system calls may change errno.
    const std::string reason =
        WithReason(out->target.empty() ? "cannot write to stdout" : "cannot put the output in place");
    AbandonOutputFile(out);
    return Fail(out->name, reason, error);
  }
  // A renamed temporary is already gone under this name; a copied one still has to be deleted.
  if (out->copyOut) RemoveFile(out->writePath);
  ForgetTemporaryFile(out->writePath);
  out->temporary = false;
  return true;
}

void AbandonOutputFile(OutputFile* out) {
  if (out->temporary) {
    RemoveFile(out->writePath);
    ForgetTemporaryFile(out->writePath);
  }
  out->temporary = false;
}
