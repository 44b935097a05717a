#pragma once
// What every vexotool command line shares: "--name=value" spelled either way, help
// requests, and one-line option errors.
#include <string>
#include <vector>

// The arguments with each "--name=value" split into "--name" and "value".
std::vector<std::string> SplitOptionValues(int argc, char** argv);
// True when the arguments ask for help ("--help" or "-h").
bool AsksForHelp(const std::vector<std::string>& args);
// Prints "vexotool COMMAND: problem (see 'vexotool COMMAND --help')" on stderr; answers 1.
int OptionError(const char* command, const std::string& problem);
