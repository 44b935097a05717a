#pragma once
// The player's help text: lines separated by CR LF, no line break at the end.
extern const char kHelpText[];

// Shows the help text in a message box with the help caption (not as an error).
void ShowHelp();
