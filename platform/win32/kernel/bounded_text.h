#pragma once
// Reading a settings file (the profile, an input script) with bounds: a file larger than
// kMaxSettingsBytes or a line longer than kMaxSettingsLine is refused, and so is a NUL
// byte where the caller does not allow one. A device such as /dev/zero is never read
// past the first bound it breaks.
#include <cstddef>
#include <string>

constexpr size_t kMaxSettingsBytes = 4u << 20;
constexpr size_t kMaxSettingsLine = 4096;

enum class TextRead { kOk, kUnreadable, kRefused };

// The whole file in *text, or the reason in *why ("cannot be read: No such file or
// directory", "is larger than 4 MiB", "line 3 is longer than 4096 bytes", "line 2 holds
// a NUL byte").
TextRead ReadBoundedText(const char* path, bool nulAllowed, std::string* text, std::string* why);
