#pragma once
// The patchable blocks of a vexoplay executable (resources/resource_layout.h) found in a
// file: the preset field behind "SELFPLAY" and string resource 1 behind "VXSTRNG1". In a
// Windows executable string 1 lies in its string table as UTF-16, right after string 0,
// the marker in UTF-16: then each of its characters is two bytes, the low one first.
#include <cstdint>
#include <cstdio>
#include <string>

struct PlayerBlocks {
  uint64_t presetAt = 0;    // first byte of the preset field
  uint64_t prefixAt = 0;    // first byte of string resource 1
  bool widePrefix = false;  // string resource 1 in UTF-16
  std::string switches;     // the preset field's text, up to its NUL
  std::string prefix;       // string resource 1 up to its first "~"
};

// Finds both blocks at the first occurrence of their markers and reads them. With
// `unique`, a marker found twice is a problem too (a tool could not tell which to patch).
// False with the problem in a few words.
bool ReadPlayerBlocks(FILE* file, bool unique, PlayerBlocks* blocks, std::string* problem);

// The offset that a prefix ":N..." names for a video inside the executable; false when the
// prefix names none.
bool OwnVideoOffset(const std::string& prefix, uint64_t* offset);
