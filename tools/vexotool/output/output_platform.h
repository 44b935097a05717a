#pragma once
// The host's part of writing outputs: file identity, what an existing name is, temporary
// files, renames, and removing temporaries when a signal ends the program.
#include <cstdint>
#include <string>

enum class PathKind { kMissing, kRegular, kDirectory, kFifo, kDevice, kOther, kUnknown };

// Identifies a file however it is named (links, "./", "..").
struct FileIdentity {
  uint64_t device = 0, node = 0;
  bool operator==(const FileIdentity&) const = default;
};

// What `path` names, links followed; kUnknown sets errno.
PathKind KindOfPath(const std::string& path, FileIdentity* identity);
// The file the name ends up at: links followed, or the name as given when it does not exist.
std::string ResolvedPath(const std::string& path);
// The folder a path lies in ("." for a bare name).
std::string FolderOf(const std::string& path);
// The folder for spooling a file that is copied elsewhere when complete.
std::string SpoolFolder();

// Creates a new empty file named after `stem` in `folder`, readable and writable as a new
// file of the user would be (or with `mode`); answers its name, or empty with errno set.
std::string CreateTemporaryFile(const std::string& folder, const std::string& stem, int mode);
// Puts `from` in place of `to` in one step; false with errno set.
bool ReplaceFile(const std::string& from, const std::string& to);
void RemoveFile(const std::string& path);
// Whether the user may write the existing file; false with errno set.
bool MayWrite(const std::string& path);
// The permission bits of an existing file, or -1.
int ModeOfFile(const std::string& path);

// Temporaries removed when SIGINT, SIGTERM or SIGHUP arrives, after which the signal ends
// the program as it would have. At most a few at a time; false when none is free.
bool WatchTemporaryFile(const std::string& path);
void ForgetTemporaryFile(const std::string& path);
// Removes every watched temporary: for a command that ends without unwinding.
void RemoveTemporaryFiles();
