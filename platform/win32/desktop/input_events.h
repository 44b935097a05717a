#pragma once
// Input of the desktop, from its sources (the sdl presenter, a VEXO_INPUT script), turned
// into the messages a program of the platform receives.
#include "platform/win32/win32_user.h"

// Keys go to the focus window (else the active window): WM_SYSKEYDOWN/UP while Alt is
// down or for F10 and Alt themselves, else WM_KEYDOWN/UP; lParam carries the repeat
// count 1, the scan code, the extended bit, the Alt bit (29) and the transition bits.
void InputKey(UINT virtualKey, bool down);
void InputChar(char c);
// Mouse at a screen position; a button press activates the window under it.
void InputMouseMove(LONG x, LONG y);
void InputMouseButton(LONG x, LONG y, bool right, bool down);
// Window commands of the real display: WM_SYSCOMMAND SC_CLOSE, SC_MINIMIZE, SC_RESTORE.
void InputSystemCommand(HWND window, WPARAM command);
// The user moving to another application and back.
void InputFocus(bool on, HWND window);

// Called when an input message is taken off the queue: the key state follows it.
void TakeInput(const MSG& msg);
