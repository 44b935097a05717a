#pragma once
// VEXO_INPUT: a script of input events, one per line, "MS event", MS counted in
// milliseconds from the creation of the first window, or "@present N event", fired right
// after the N-th present that changed the player's area (counted from the script's load,
// as VEXO_CAPTURE_SCREEN counts them, whether captures are on or not):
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
// reported on stderr and skipped. A script breaking the bounds of settings files (size,
// line length, a NUL byte: kernel/bounded_text.h) is refused with one line on stderr.
// The script is an input source beside the presenter's events: the pump polls both.
#include <cstdint>

// Delivers the events that are due (called by the pump).
void PollInputScript();
// Reads a script from text (tests); replaces any script read before.
void LoadInputScript(const char* text);
// True when every event of the script has been delivered.
bool InputScriptDone();
// Virtual-key code of a key name of the script, or 0.
uint32_t KeyFromName(const char* name);
