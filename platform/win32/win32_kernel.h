#pragma once
// Kernel services of the layer: files, sleeping, the own module, string resources, the
// profile (WIN.INI), run-time loading of modules, debugger output, the version.
#include "platform/win32/win32_types.h"

// Files.
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu

// Opens an existing file for reading (the only form the player uses); INVALID_HANDLE_VALUE
// on failure, also for anything but a regular file (a folder, a device, a pipe) and for any
// other access or disposition. "\" separates folders as "/" does; a name that does not
// exist as written is matched without regard to case, component by component.
HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPVOID securityAttributes,
                          DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
// Reads up to toRead bytes; *bytesRead is what was read (fewer at the end of the file).
BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, DWORD* bytesRead, LPVOID overlapped);
// Moves the position; answers its low 32 bits (high part through distanceHigh when given),
// INVALID_SET_FILE_POINTER on failure.
DWORD WINAPI SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD moveMethod);
DWORD WINAPI GetFileSize(HANDLE file, DWORD* sizeHigh);
BOOL WINAPI CloseHandle(HANDLE object);
// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_NORMAL for anything else that
// exists, INVALID_FILE_ATTRIBUTES when nothing does; names resolve as for CreateFileA.
DWORD WINAPI GetFileAttributesA(LPCSTR fileName);

void WINAPI Sleep(DWORD milliseconds);

// Null answers the player's own instance; a name answers that module of the table when it
// is present (as LoadLibraryA), else null.
HMODULE WINAPI GetModuleHandleA(LPCSTR name);
// The path of the player's own executable (module null or the own instance; 0 for others). Answers the
// length copied; a short buffer gets size - 1 characters and its NUL, and the answer is size.
DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
// String resources of the executable (see win32_resources.h). Copies at most size - 1
// characters and a NUL; answers the characters copied, 0 when the string does not exist.
int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);

// The profile: an INI file at $VEXO_PROFILE, by default $XDG_CONFIG_HOME/vexoplay/win.ini
// (~/.config/vexoplay/win.ini). Sections and keys ignore case; a missing key gives the default.
DWORD WINAPI GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD size);
UINT WINAPI GetProfileIntA(LPCSTR section, LPCSTR key, int defaultValue);

// Optional modules (see win32_modules.h for the table and VEXO_MISSING).
#define SEM_FAILCRITICALERRORS 0x0001u
#define SEM_NOOPENFILEERRORBOX 0x8000u
// The first load of a module runs its "DllMain" entry, when it has one, with DLL_PROCESS_ATTACH.
#define DLL_PROCESS_ATTACH 1u
HMODULE WINAPI LoadLibraryA(LPCSTR name);
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name);
BOOL WINAPI FreeLibrary(HMODULE module);
UINT WINAPI SetErrorMode(UINT mode);

// Debugger output: written to stderr, one line.
void WINAPI OutputDebugStringA(LPCSTR text);

// Windows 4.0 (major version in the low byte), 32-bit, NT family (bit 31 clear).
DWORD WINAPI GetVersion();
