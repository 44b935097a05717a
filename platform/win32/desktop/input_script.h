#pragma once
// VEXO_INPUT: a script of input events, one per line, "MS event", MS counted in
// milliseconds from the creation of the first window:
//   MS key NAME      a key pressed and released; NAME is a letter, digit, ".", ",", or
//                    Escape, Enter, Space, Tab, Backspace, F1-F12, PageUp, PageDown, End,
//                    Home, Left, Up, Right, Down, Insert, Delete, with prefixes Shift+,
//                    Ctrl+, Alt+ (e.g. "Shift+Tab", "Alt+F4")
//   MS char C        the character C (WM_CHAR only)
//   MS click         a left click in the middle of the active window's client area
//   MS close         the window's close button
//   MS destroy       the active window destroyed, as from outside the program
//   MS focus off     the user moves to another application
//   MS focus on      and back
// Blank lines and lines starting with "#" are skipped; a line that cannot be read is
// reported on stderr and skipped.
#include <cstdint>

// Delivers the events that are due (called by the pump).
void RunInputScript();
// Reads a script from text (tests); replaces any script read before.
void LoadInputScript(const char* text);
// True when every event of the script has been delivered.
bool InputScriptDone();
// Virtual-key code of a key name of the script, or 0.
uint32_t KeyFromName(const char* name);
