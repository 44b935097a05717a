#pragma once
// File names resolve as on Windows: when a path does not exist as written, each component
// that is missing is matched without regard to case in its folder.
#include <string>

// The existing path that path names (itself when it exists or nothing matches).
std::string ResolvePathCase(const std::string& path);
