#pragma once
// File-system calls that differ between Linux and Windows: replacing a file by rename, file
// identity, the own executable's path, resolving a path, permissions, binary stdout.
#include <cstddef>
#include <string>

// Renames from over to, replacing an existing file (atomically where the system can).
bool ReplaceFileByRename(const std::string& from, const std::string& to);
// True when both paths name the same existing file (also through links or other spellings).
bool SameFile(const std::string& a, const std::string& b);
// The running executable's path; empty when unknown.
std::string OwnExecutablePath();
// The absolute path with links followed, or empty when it cannot be resolved.
std::string ResolvedPath(const std::string& path);
// Sets the permission bits of an open file (Windows has none: true).
bool SetFileMode(int fd, unsigned mode);
// Puts stdout in binary mode (Windows; a no-op elsewhere).
void BinaryStdout();
// The first occurrence of needle in haystack, or null.
const void* FindBytes(const void* haystack, size_t haystackSize, const void* needle, size_t needleSize);
