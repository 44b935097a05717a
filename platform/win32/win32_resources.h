#pragma once
// The executable's string resources. Its static data (resources/) registers them at
// start-up; tests register their own. LoadStringA reads them.
#include "platform/win32/win32_types.h"

// Registers (or replaces) string id: length characters at text, which must stay valid.
void SetStringResource(UINT id, const char* text, uint32_t length);
// The registered string id and its length, or null.
const char* FindStringResource(UINT id, uint32_t* length);
