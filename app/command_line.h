#pragma once
// The command line and its switches: the line built and read into the settings, the file
// list left over, the help text and the player's message box.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/player_state.h"

// A blank: codes 1 to 32. Bytes 0x80..0xFF are letters (UTF-8 or a code page), never NUL.
inline bool IsBlank(char c) { return c != '\0' && static_cast<unsigned char>(c) <= 32; }
// The character at i, or NUL past the end.
inline char CharAt(const std::string& s, size_t i) { return i < s.size() ? s[i] : '\0'; }
// Switch letters compare without regard to case.
inline bool SameLetter(char a, char b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return lower(a) == lower(b);
}

// command_line.cpp: the line's sources and the file list.
// Removes blanks at both ends.
void TrimBlanks(std::string& s);
// The process command line (without the program name) as the player reads it, joined
// from the arguments with single blanks. Arguments holding blanks are quoted. Paths are
// written with "\" instead of "/", so that "/" only starts switches: an argument is a path
// when it (before any "|" offset) exists, or the folder it names exists, or it holds a
// second "/" and cannot be read as switches.
std::string JoinProcessCommandLine(int argc, char** argv);
// The line the player parses: the preset field's text, then string resource 1 up to its
// first "~", then the process command line, joined without separators.
std::string BuildCombinedLine(const std::string& processCommandLine);
// Moves the next name from the front of list into name (empty when the list is used up).
// A name in double quotes may hold blanks; a lone opening quote makes the rest one name.
// Unquoted names end at a blank. Blanks and at most one comma after a name separate it
// from the next; a comma right after an unquoted name belongs to the name. Empty names
// ("" or blanks in quotes) are skipped.
void TakeNextFileName(std::string& name, std::string& list);

// switches.cpp: "/X" (flag form) and "/X##" (number form), letters without regard to
// case; a recognised switch is cut out of the line.
// Cuts the first flag form of letter out of line: "/X" followed by NUL or a character
// whose signed code is at most that of "/". False when there is none.
bool FindFlagSwitch(std::string& line, char letter);
// Cuts the first number form of letter ("/X" followed by a digit, or "-" and a digit)
// out of line with its sign and digits and answers its value; defaultValue when there is none.
int32_t FindNumberSwitch(std::string& line, char letter, int32_t defaultValue);
// Processes every cancel "/-X": removes each earlier switch of letter X with its argument,
// then the cancel itself. A "/-" at the very end cuts the line there.
void ApplySwitchCancels(std::string& line);
// Reads every switch of the line into settings, cutting it out; what is left is the file
// list. A "/" left over shows the help text and answers false.
bool ParseSwitches(PlayerSettings& settings, std::string& line);

// help_text.cpp: the help text and the message box.
// The player's help text: lines separated by CR LF, no line break at the end.
extern const char kHelpText[];
// Shows the help text in a message box with the help caption (not as an error).
void ShowHelp();
// The player's message box: text (its first character left out when it is a blank) and
// up to two further texts, joined; caption null = the current caption text; owner the
// player window, else the front-end window; MB_ICONHAND when error is 1, else MB_OK.
void ShowMessage(const char* caption, const char* text, const char* more1, const char* more2, int error);
