#pragma once
// Calls that differ between Linux and Windows: file identity, the own executable's path,
// binary stdout; and a byte search that both have.
#include <cstddef>
#include <string>

// True when both paths name the same existing file (also through links or other spellings).
bool SameFile(const std::string& a, const std::string& b);
// The running executable's path; empty when unknown.
std::string OwnExecutablePath();
// Puts stdout in binary mode (Windows; a no-op elsewhere).
void BinaryStdout();
// The first occurrence of needle in haystack, or null.
const void* FindBytes(const void* haystack, size_t haystackSize, const void* needle, size_t needleSize);
