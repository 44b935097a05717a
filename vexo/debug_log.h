#pragma once
// The library's diagnostic log: one-line messages to the debugger output when the profile
// key "Debug" of section "Vexo" has 1 in its low 8 bits.
#include <cstdint>

// Reads the profile key on the first call of the process.
void ReadDebugState();
bool VexoLogging();
void VexoLog(const char* text);
// text followed by a signed decimal number.
void VexoLogNumber(const char* text, int64_t number);
void VexoLogText(const char* text, const char* value);
