#pragma once
// The process command line (without the program name) as the player reads it, joined
// from the arguments with single blanks. Arguments holding blanks are quoted. Paths are
// written with "\" instead of "/", so that "/" only starts switches: an argument is a path
// when it (before any "|" offset) exists, or the folder it names exists, or it holds a
// second "/" and cannot be read as switches.
#include <string>

std::string JoinProcessCommandLine(int argc, char** argv);
