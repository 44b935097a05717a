#pragma once
// Module and process queries of the kernel.
#include "platform/win32/win32_types.h"

// Loads a module of the table (see win32_modules.h); answers 33 when it exists, else 2
// (file not found), as the platform's values of 32 and above mean success.
DWORD WINAPI LoadModule(LPCSTR moduleName, LPVOID parameters);
DWORD WINAPI GetCurrentProcessId();
DWORD WINAPI GetCurrentThreadId();
