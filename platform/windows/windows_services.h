#pragma once
// The real Windows services, for the Windows build: the system headers, and what they lack
// of the modules the player loads at run time (WinG, DISPDIB).
// Like the layer's headers, these bring the fixed-width integer types.
#include <cstddef>
#include <cstdint>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <mmsystem.h>
#include <shellapi.h>
#include <ddraw.h>
#include <dsound.h>

#include "platform/windows/wing.h"
#include "platform/windows/dispdib.h"

// LoadModule's parameter block, which the system headers do not declare.
struct LOADPARMS32 {
  LPSTR lpEnvAddress;
  LPSTR lpCmdLine;
  LPSTR lpCmdShow;
  DWORD dwReserved;
};

// The first version of the DirectSound buffer description, the one the player fills.
#define DSBUFFERDESC_SIZE_V1 static_cast<DWORD>(sizeof(DSBUFFERDESC1))

// Window and class procedures and handles go through the ...LongA calls with LONG_PTR
// values; on 64-bit Windows only the ...LongPtrA forms hold a pointer.
#ifdef _WIN64
#define GetWindowLongA GetWindowLongPtrA
#define SetWindowLongA SetWindowLongPtrA
#define GetClassLongA GetClassLongPtrA
#define GWL_WNDPROC GWLP_WNDPROC
#define GWL_HINSTANCE GWLP_HINSTANCE
#define GCL_WNDPROC GCLP_WNDPROC
#define GCL_HCURSOR GCLP_HCURSOR
#endif
