#pragma once
// Opening a video file by its name exactly as written: the services layer's path rules
// (a backslash as a separator, letter case) are the player's, not the tools'.
#include <string>

#include "platform/win32/win32_types.h"

// A read handle for the regular file named `path`, or INVALID_HANDLE_VALUE with errno set.
HANDLE OpenInputAsWritten(const std::string& path);
