// The other kernel services the library calls: the profile, debugger output and sleeping.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <strings.h>

#include "platform/timer.h"
#include "platform/win32/win32_kernel.h"
#include "web/services/web_profile.h"

namespace {

// Sections and keys ignore case, as in WIN.INI.
struct NoCase {
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};
using Section = std::map<std::string, std::string, NoCase>;

std::map<std::string, Section, NoCase>& Profile() {
  static std::map<std::string, Section, NoCase> profile;
  return profile;
}

const std::string* Lookup(LPCSTR section, LPCSTR key) {
  if (!section || !key) return nullptr;
  const auto s = Profile().find(section);
  if (s == Profile().end()) return nullptr;
  const auto k = s->second.find(key);
  return k == s->second.end() ? nullptr : &k->second;
}

}  // namespace

void SetWebProfileValue(const std::string& section, const std::string& key, const std::string& value) {
  Profile()[section][key] = value;
}

DWORD WINAPI GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD size) {
  if (!out || size == 0) return 0;
  const std::string* found = Lookup(section, key);
  const char* text = found ? found->c_str() : defaultValue ? defaultValue : "";
  const size_t n = std::min<size_t>(std::strlen(text), size - 1);
  std::memcpy(out, text, n);
  out[n] = 0;
  return static_cast<DWORD>(n);
}

UINT WINAPI GetProfileIntA(LPCSTR section, LPCSTR key, int defaultValue) {
  const std::string* found = Lookup(section, key);
  if (!found) return static_cast<UINT>(defaultValue);
  return static_cast<UINT>(std::strtol(found->c_str(), nullptr, 10));
}

// The browser's console receives it as one line.
void WINAPI OutputDebugStringA(LPCSTR text) {
  if (!text) return;
  std::string line = text;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  std::fprintf(stderr, "%s\n", line.c_str());
}

// The page's thread cannot block: the time passes on the clock, as a sleep's would.
void WINAPI Sleep(DWORD milliseconds) {
  const uint32_t start = ReadMillisecondTimer();
  while (ReadMillisecondTimer() - start < milliseconds) {
  }
}
