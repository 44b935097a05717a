// The own executable: its string resources, LoadStringA, module handle and file name.
#include <climits>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/win32/win32_kernel.h"
#include "platform/win32/win32_resources.h"

namespace {

// Keeps the program's string resources in a fixed table and answers for its own executable. Texts
// are stored as pointers with a length, not copied, so they must outlive their use here. The
// address of a private byte serves as the module handle of the executable, while named modules go
// through LoadLibraryA. The path of the executable is read once, on first use, and kept.
struct StringResource {
  UINT id;
  const char* text;
  uint32_t length;
};
constexpr int kMaxStrings = 16;
StringResource gStrings[kMaxStrings];
int gStringCount = 0;

// The own instance handle points here.
char gOwnInstance;

const std::string& OwnExecutable() {
  static const std::string path = [] {
    std::string result(PATH_MAX, '\0');
    // readlink writes no terminator, so its return value alone sets the length; a failure leaves
    // an empty path.
    const ssize_t n = readlink("/proc/self/exe", result.data(), result.size());
    result.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return result;
  }();
  return path;
}

}  // namespace

void SetStringResource(UINT id, const char* text, uint32_t length) {
  for (int i = 0; i < gStringCount; ++i)
    if (gStrings[i].id == id) {
      // Replacing in place keeps ids unique, so a lookup finds the latest text.
      gStrings[i] = {id, text, length};
      return;
    }
  if (gStringCount < kMaxStrings) gStrings[gStringCount++] = {id, text, length};
}

const char* FindStringResource(UINT id, uint32_t* length) {
  for (int i = 0; i < gStringCount; ++i)
    if (gStrings[i].id == id && gStrings[i].text) {
      if (length) *length = gStrings[i].length;
      return gStrings[i].text;
    }
  return nullptr;
}

int WINAPI LoadStringA(HINSTANCE, UINT id, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  uint32_t length = 0;
  const char* text = FindStringResource(id, &length);
  uint32_t n = 0;
  if (text) {
    // One byte is kept for the terminator: size 5 with a text of 10 copies 4 characters. An
    // unknown id leaves n at 0 and yields an empty string.
    n = length < static_cast<uint32_t>(size - 1) ? length : static_cast<uint32_t>(size - 1);
    // Read byte by byte: the resource lives in the executable's patchable data.
    for (uint32_t i = 0; i < n; ++i) buffer[i] = static_cast<const volatile char*>(text)[i];
  }
  buffer[n] = '\0';
  return static_cast<int>(n);
}

HMODULE WINAPI GetModuleHandleA(LPCSTR name) {
  if (!name) return reinterpret_cast<HMODULE>(&gOwnInstance);
  return LoadLibraryA(name);
}

DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
  if (!fileName || size == 0) return 0;
  // Null and the own handle both mean the executable; another handle gets an empty name and 0.
  if (module && module != reinterpret_cast<HMODULE>(&gOwnInstance)) {
    fileName[0] = '\0';
    return 0;
  }
  const std::string& path = OwnExecutable();
  // Strictly less, because the terminator needs room. A path of 10 characters with size 10 is cut
  // to 9, and the returned 10, equal to size, tells the caller so.
  if (path.size() < size) {
    std::memcpy(fileName, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
  }
  std::memcpy(fileName, path.data(), size - 1);
  fileName[size - 1] = '\0';
  return size;
}
