#pragma once
// Module and process queries of the kernel.
#include "platform/win32/win32_types.h"

// LoadModule's parameter block: the environment (null: the caller's), the command line as a
// counted string (a length byte, then the text) and the show command (two words: 2, then the
// SW_ value).
struct LOADPARMS32 {
  LPSTR lpEnvAddress;
  LPSTR lpCmdLine;
  LPSTR lpCmdShow;
  DWORD dwReserved;
};
// Loads a module of the table (see win32_modules.h); answers 33 when it exists, else 2
// (file not found), as the platform's values of 32 and above mean success. The parameters
// are a LOADPARMS32; without one, or without its command line or show command, the answer
// is 87 (invalid parameter).
DWORD WINAPI LoadModule(LPCSTR moduleName, LPVOID parameters);
DWORD WINAPI GetCurrentProcessId();
DWORD WINAPI GetCurrentThreadId();
