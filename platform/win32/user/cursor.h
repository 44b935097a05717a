#pragma once
// The mouse cursor: position, shape, display count, and the software cursor that
// VEXO_CURSOR=software draws into screen memory (saving what lies under it).
#include "platform/win32/win32_user.h"

// True when the real display should show its own pointer over our windows.
bool CursorHardwareVisible();
// Around a change of screen mode: the software cursor lets go of the old screen memory
// and is drawn again on the new one.
void CursorDropFromScreen();
void CursorDrawOnScreen();
