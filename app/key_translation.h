#pragma once
// The player window's key table: which keystrokes become codes for the driver.
#include "platform/win32/win32_user.h"

// Code for WM_CHAR, WM_KEYDOWN or WM_SYSKEYDOWN with these parameters; -1 when the key is
// not one the player queues (it then goes to the default procedure).
int TranslatePlayerKey(UINT message, WPARAM wParam, LPARAM lParam);
