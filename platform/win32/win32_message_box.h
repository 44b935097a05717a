#pragma once
// Message boxes. Headless (VEXO_DESKTOP=headless, or no display can open) they print
// "[caption] text" on stderr and are answered IDOK at once; otherwise SDL shows them.
#include "platform/win32/win32_types.h"

#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ICONHAND 0x00000010u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONASTERISK 0x00000040u
#define IDOK 1
#define IDCANCEL 2

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
