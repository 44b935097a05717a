// The entry points that GetProcAddress finds, one line each. Modules named here exist;
// KERNEL32, USER32 and GDI32 always exist, with or without entries.
#include "platform/win32/win32_ddraw.h"
#include "platform/win32/win32_dispdib.h"
#include "platform/win32/win32_dsound.h"
#include "platform/win32/win32_gdi.h"
#include "platform/win32/win32_kernel.h"
#include "platform/win32/win32_modules.h"
#include "platform/win32/win32_user.h"
#include "platform/win32/win32_wing.h"

// Pairs module and function names with addresses, for GetProcAddress to search and for the module
// list to take its names from. The macro makes the name from the function itself, so the two
// cannot drift apart. An entry whose public name differs from its function, such as DllMain, is
// written out in full.
#define VEXO_ENTRY(module, function) \
  { module, #function, reinterpret_cast<FARPROC>(&function) }

namespace {

// The DllMain entry is also run by LoadLibraryA when its module is first loaded.
const ModuleEntry kEntries[] = {
    VEXO_ENTRY("KERNEL32.DLL", GetVersion),
    VEXO_ENTRY("DSOUND.DLL", DirectSoundCreate),
    VEXO_ENTRY("GDI32.DLL", CreateDIBSection),
    VEXO_ENTRY("GDI32.DLL", SetDIBColorTable),
    VEXO_ENTRY("USER32.DLL", ChangeDisplaySettingsA),
    VEXO_ENTRY("DDRAW.DLL", DirectDrawCreate),
    VEXO_ENTRY("WING32.DLL", WinGCreateDC),
    VEXO_ENTRY("WING32.DLL", WinGCreateBitmap),
    VEXO_ENTRY("WING32.DLL", WinGBitBlt),
    VEXO_ENTRY("WING32.DLL", WinGStretchBlt),
    VEXO_ENTRY("WING32.DLL", WinGRecommendDIBFormat),
    VEXO_ENTRY("WING32.DLL", WinGSetDIBColorTable),
    {"DISPDIB.DLL", "DllMain", reinterpret_cast<FARPROC>(&DispDibDllMain)},
};

}  // namespace

// The table has no end marker, so callers must stop at the count. It is taken from the array's
// size and follows when a line is added.
const ModuleEntry* ModuleEntries(uint32_t* count) {
  *count = sizeof kEntries / sizeof kEntries[0];
  return kEntries;
}
