// The library's diagnostic log, switched on by the profile's debug value.
#include "vexo/debug_log.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win32/win32_kernel.h"

namespace {

constexpr uint32_t kDebugStateRead = 0x80000000u;
uint32_t debugState = 0;

// To the debugger; on Windows also to stderr when the process has one (a console or a
// redirection), as the layer does on Linux.
void DebugOutput(const char* text) {
  OutputDebugStringA(text);
#ifdef _WIN32
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD written = 0;
  if (err && err != INVALID_HANDLE_VALUE && GetFileType(err) != FILE_TYPE_UNKNOWN)
    WriteFile(err, text, DWORD(std::strlen(text)), &written, nullptr);
#endif
}

void Emit(const char* line) {
  char buffer[600];
  std::snprintf(buffer, sizeof buffer, "%s\r\n", line);
  DebugOutput(buffer);
}

}  // namespace

void ReadDebugState() {
  if (debugState & kDebugStateRead) return;
  debugState = GetProfileIntA("Vexo", "Debug", 0) | kDebugStateRead;
}

bool VexoLogging() { return (debugState & 0xFF) == 1; }

void VexoLog(const char* text) {
  if (VexoLogging()) Emit(text);
}

void VexoLogNumber(const char* text, int64_t number) {
  if (!VexoLogging()) return;
  char line[160];
  std::snprintf(line, sizeof line, "%s%" PRId64, text, number);
  Emit(line);
}

void VexoLogText(const char* text, const char* value) {
  if (!VexoLogging()) return;
  DebugOutput((std::string(text) + value + "\r\n").c_str());
}
