#pragma once
// Windows of other processes (the front-end link). A foreign window handle is a number
// naming an endpoint, a Unix socket "<number>" in the per-user directory
// $XDG_RUNTIME_DIR/vexoplay-windows (or /tmp/vexoplay-windows-<uid> without it), which
// must be owned by the user with mode 0700. Every connection checks that the peer runs
// under the same user; a failed check counts as "no such window".
#include <string>

#include "platform/win32/win32_types.h"
#include "platform/win32/win32_user.h"

// The directory, created 0700 when missing; empty when it is unsafe (wrong owner or mode,
// a symbolic link) or cannot be made.
std::string FrontEndDirectory();

// The client side, used by IsWindow, GetWindowTextA and SendMessageA for handles that are
// no local window. Each answers false when no endpoint answers for the handle.
bool ForeignIsWindow(HWND window);
bool ForeignGetText(HWND window, char* text, int maxCount, int* length);
// WM_COPYDATA carries its block (lParam points at a COPYDATASTRUCT); other messages carry
// wParam and lParam as numbers.
bool ForeignSendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
