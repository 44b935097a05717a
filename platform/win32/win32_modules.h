#pragma once
// The module table behind LoadLibraryA/GetProcAddress. Entry points are listed in
// module_table.cpp, one line each. VEXO_MISSING (comma list of module names, with or
// without ".DLL", or entry point names; case ignored) makes any of them absent.
#include "platform/win32/win32_types.h"

struct ModuleEntry {
  const char* module;  // e.g. "DSOUND.DLL"
  const char* name;    // e.g. "DirectSoundCreate"
  FARPROC proc;
};

// The table and its length.
const ModuleEntry* ModuleEntries(uint32_t* count);
// True when VEXO_MISSING names this module or entry point.
bool IsMarkedMissing(const char* name);
