// LoadLibraryA and GetProcAddress over the layer's own modules; VEXO_MISSING hides some.
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/win32/win32_kernel.h"
#include "platform/win32/win32_modules.h"

namespace {

// HMODULE handles of the table's modules point at these records.
struct LoadedModule {
  // Compared directly with normalised names, so it must itself come from NormalModuleName.
  std::string name;  // upper case, with ".DLL"
  bool attached;     // its "DllMain" entry has run
};

const char* const kSystemModules[] = {"KERNEL32.DLL", "USER32.DLL", "GDI32.DLL"};

UINT gErrorMode = 0;

// Upper case, without a directory, ".DLL" added when there is no extension.
std::string NormalModuleName(const char* name) {
  // Keeps what follows the last slash of either kind: "C:\WIN\ddraw" ends up as "DDRAW.DLL".
  const char* base = name;
  for (const char* p = name; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  std::string result;
  // Only a to z are changed, by hand, so the locale has no influence.
  for (const char* p = base; *p; ++p) result += (*p >= 'a' && *p <= 'z') ? static_cast<char>(*p - 32) : *p;
  if (result.find('.') == std::string::npos) result += ".DLL";
  return result;
}

// Built on first use and not grown afterwards: handles are addresses of its elements, and adding
// one later could move them. The system modules go in first, and names repeated in the entry table
// are dropped.
std::vector<LoadedModule>& Modules() {
  static std::vector<LoadedModule> modules = [] {
    std::vector<LoadedModule> list;
    auto add = [&list](const char* name) {
      const std::string normal = NormalModuleName(name);
      for (const LoadedModule& m : list)
        if (m.name == normal) return;
      list.push_back({normal, false});
    };
    for (const char* name : kSystemModules) add(name);
    uint32_t count = 0;
    const ModuleEntry* entries = ModuleEntries(&count);
    for (uint32_t i = 0; i < count; ++i) add(entries[i].module);
    return list;
  }();
  return modules;
}

// The handle is only compared with known addresses, not followed, so a foreign value gives null.
LoadedModule* FindModule(HMODULE handle) {
  for (LoadedModule& m : Modules())
    if (reinterpret_cast<HMODULE>(&m) == handle) return &m;
  return nullptr;
}

}  // namespace

// A dot in the name decides how it is matched: with one it is a module and both sides are
// normalised, otherwise a function compared without regard to case. With "ddraw, WinGBitBlt" in
// the variable, both "DDRAW.DLL" and "wingbitblt" are missing.
bool IsMarkedMissing(const char* name) {
  const char* list = std::getenv("VEXO_MISSING");
  if (!list || !name || !*name) return false;
  const bool isModule = std::strchr(name, '.') != nullptr;
  const std::string wanted = isModule ? NormalModuleName(name) : name;
  std::string item;
  for (const char* p = list;; ++p) {
    // The end of the list closes an item just as a comma does, so the last one is tested before
    // the search gives up.
    if (*p == ',' || *p == '\0') {
      size_t b = 0, e = item.size();
      while (b < e && item[b] == ' ') ++b;
      while (e > b && item[e - 1] == ' ') --e;
      const std::string trimmed = item.substr(b, e - b);
      // Empty items, as from a doubled comma, match nothing.
      if (!trimmed.empty()) {
        if (isModule ? NormalModuleName(trimmed.c_str()) == wanted : !strcasecmp(trimmed.c_str(), wanted.c_str()))
          return true;
      }
      item.clear();
      if (*p == '\0') return false;
    } else {
      item += *p;
    }
  }
}

HMODULE WINAPI LoadLibraryA(LPCSTR name) {
  if (!name || !*name) return nullptr;
  const std::string normal = NormalModuleName(name);
  if (IsMarkedMissing(normal.c_str())) return nullptr;
  for (LoadedModule& m : Modules()) {
    if (m.name != normal) continue;
    HMODULE handle = reinterpret_cast<HMODULE>(&m);
    // As the platform's loader does, the first load runs the module's entry.
    if (!m.attached) {
      // Set before the entry runs, so that loading the same module again from inside it does not
      // run it twice.
      m.attached = true;
      using Entry = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);
      // A module without a DllMain gives null here and counts as attached all the same.
      if (auto entry = reinterpret_cast<Entry>(GetProcAddress(handle, "DllMain")))
        entry(handle, DLL_PROCESS_ATTACH, nullptr);
    }
    return handle;
  }
  return nullptr;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
  LoadedModule* m = FindModule(module);
  // Names below 0x10000 are ordinals, which the table does not have.
  if (!m || reinterpret_cast<uintptr_t>(name) < 0x10000) return nullptr;
  // Hiding either the module or the function is enough, even for a handle obtained earlier.
  if (IsMarkedMissing(m->name.c_str()) || IsMarkedMissing(name)) return nullptr;
  uint32_t count = 0;
  const ModuleEntry* entries = ModuleEntries(&count);
  // Function names must match in case, unlike module names.
  for (uint32_t i = 0; i < count; ++i)
    if (NormalModuleName(entries[i].module) == m->name && !std::strcmp(entries[i].name, name)) return entries[i].proc;
  return nullptr;
}

// No load count is kept: a known module gives TRUE and stays loaded, so its handle remains valid.
BOOL WINAPI FreeLibrary(HMODULE module) { return FindModule(module) ? TRUE : FALSE; }

// The mode is only stored, to be handed back by the next call.
UINT WINAPI SetErrorMode(UINT mode) {
  const UINT previous = gErrorMode;
  gErrorMode = mode;
  return previous;
}
