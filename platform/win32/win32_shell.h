#pragma once
// The shell: opening an address in the user's browser.
#include "platform/win32/win32_types.h"

// Verb "open" only: runs `xdg-open file` without a shell and without waiting (headless: one
// line on stderr). Answers a value above 32 on success, else an error code (2, 31).
HINSTANCE WINAPI ShellExecuteA(HWND window, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int show);
