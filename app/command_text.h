#pragma once
// Characters of the command line.
#include <cstddef>
#include <string>

// A blank: codes 1 to 32. Bytes 0x80..0xFF are letters (UTF-8 or a code page), never NUL.
inline bool IsBlank(char c) { return c != '\0' && static_cast<unsigned char>(c) <= 32; }
// The character at i, or NUL past the end.
inline char CharAt(const std::string& s, size_t i) { return i < s.size() ? s[i] : '\0'; }
// Switch letters compare without regard to case.
inline bool SameLetter(char a, char b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return lower(a) == lower(b);
}
// Removes blanks at both ends.
void TrimBlanks(std::string& s);
