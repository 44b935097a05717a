#pragma once
// Whether the mouse cursor is painted into screen memory, so that direct writes under it
// are spoiled when it moves or hides.
#include "platform/win32/win32_ddraw.h"
#include "platform/win32/win32_user.h"

// 1 for a cursor drawn in software, 0 otherwise (also when the surface cannot be locked).
uint32_t CursorTest(IDirectDrawSurface* surface, HCURSOR cursor);
// Locks the whole surface, restoring it while it is lost; the lock's answer.
HRESULT LockWholeSurface(IDirectDrawSurface* surface, DDSURFACEDESC* desc);
