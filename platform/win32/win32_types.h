/*
 * Supplies the shared vocabulary of the platform headers: fixed-width integers, distinct handle
 * types, word-packing macros and small geometry records. WINAPI and CALLBACK expand to nothing, so
 * declarations keep their Windows spelling while using the compiler's default calling convention.
 */
#pragma once
// Basic Windows types of the services layer. Handles are opaque pointers; LONG and DWORD
// keep their 32-bit widths; WPARAM/LPARAM/LRESULT are pointer-sized.
#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK

using BOOL = int32_t;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using SHORT = int16_t;
using CHAR = char;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using LONGLONG = int64_t;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using HRESULT = int32_t;
using DWORD_PTR = uintptr_t;
using LPDWORD = DWORD*;

struct HANDLE__;
using HANDLE = HANDLE__*;
// Pointing each handle at its own incomplete struct makes a mix-up, such as an HDC passed for an
// HWND, a compile error.
#define VEXO_DECLARE_HANDLE(name) \
  struct name##__;                \
  using name = name##__*
VEXO_DECLARE_HANDLE(HWND);
VEXO_DECLARE_HANDLE(HINSTANCE);
VEXO_DECLARE_HANDLE(HDC);
VEXO_DECLARE_HANDLE(HPALETTE);
VEXO_DECLARE_HANDLE(HBITMAP);
VEXO_DECLARE_HANDLE(HGDIOBJ);
VEXO_DECLARE_HANDLE(HBRUSH);
VEXO_DECLARE_HANDLE(HICON);
VEXO_DECLARE_HANDLE(HCURSOR);
VEXO_DECLARE_HANDLE(HMENU);
VEXO_DECLARE_HANDLE(HWAVEOUT);
#undef VEXO_DECLARE_HANDLE
using HMODULE = HINSTANCE;
using FARPROC = void (*)();

#define TRUE 1
#define FALSE 0
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#define MAKELONG(lo, hi) \
  (static_cast<LONG>((static_cast<WORD>(lo)) | (static_cast<DWORD>(static_cast<WORD>(hi)) << 16)))
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR_>(l) & 0xFFFF))
// On a 64-bit value this takes bits 16 to 31 and drops those above: 0x100020003 gives 2.
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR_>(l) >> 16) & 0xFFFF))
using DWORD_PTR_ = uintptr_t;

struct RECT {
  LONG left, top, right, bottom;
};
struct POINT {
  LONG x, y;
};
struct SIZE {
  LONG cx, cy;
};
struct LARGE_INTEGER {
  LONGLONG QuadPart;
};
