#pragma once
// The line the player parses: the preset field's text, then string resource 1 up to its
// first "~", then the process command line, joined without separators.
#include <string>

std::string BuildCombinedLine(const std::string& processCommandLine);
