#pragma once
// The player's entry and its link with a front end that started it with "/#".
#include "platform/win32/win32_types.h"

// win_main.cpp: the instance and the command line without the executable's name; answers
// the exit code, always 0. A front end titled "Vexo for Windows..." is greeted before
// playback and sent the banner after it.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);
