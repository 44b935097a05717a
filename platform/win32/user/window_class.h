#pragma once
// Looking up registered window classes.
#include "platform/win32/win32_user.h"

// Index of a registered class in the desktop's table, or -1.
int FindWindowClass(LPCSTR name);
