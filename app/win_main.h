#pragma once
// The player's entry: the instance and the command line without the executable's name.
// Answers the exit code, always 0.
#include "platform/win32/win32_types.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);
