#pragma once
// Switches of the command line: "/X" (flag form) and "/X##" (number form), letters
// without regard to case. A recognised switch is cut out of the line.
#include <cstdint>
#include <string>

// Cuts the first flag form of letter out of line: "/X" followed by NUL or a character
// whose signed code is at most that of "/". False when there is none.
bool FindFlagSwitch(std::string& line, char letter);
// Cuts the first number form of letter ("/X" followed by a digit, or "-" and a digit)
// out of line with its sign and digits and answers its value; defaultValue when there is none.
int32_t FindNumberSwitch(std::string& line, char letter, int32_t defaultValue);
// Processes every cancel "/-X": removes each earlier switch of letter X with its argument,
// then the cancel itself. A "/-" at the very end cuts the line there.
void ApplySwitchCancels(std::string& line);
