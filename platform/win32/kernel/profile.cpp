// GetProfileStringA and GetProfileIntA over the profile file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "platform/win32/kernel/bounded_text.h"
#include "platform/win32/win32_kernel.h"

namespace {

// Tries VEXO_PROFILE, then XDG_CONFIG_HOME, then HOME; an empty variable counts as unset, and a
// relative XDG_CONFIG_HOME is passed over. An empty result means there is no profile to read.
std::string ProfilePath() {
  const char* explicitPath = std::getenv("VEXO_PROFILE");
  if (explicitPath && *explicitPath) return explicitPath;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return std::string(config) + "/vexoplay/win.ini";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.config/vexoplay/win.ini";
  return {};
}

std::string Trim(const std::string& s) {
  // Taking off '\r' too makes CRLF files read like the others, since lines are split at '\n'
  // alone.
  size_t begin = 0, end = s.size();
  while (begin < end && (s[begin] == ' ' || s[begin] == '\t' || s[begin] == '\r')) ++begin;
  while (end > begin && (s[end - 1] == ' ' || s[end - 1] == '\t' || s[end - 1] == '\r')) --end;
  return s.substr(begin, end - begin);
}

// The value of key in section, read afresh from the profile; false when it is not there.
bool FindProfileValue(const char* section, const char* key, std::string* value) {
  const std::string path = ProfilePath();
  if (path.empty()) return false;
  std::string contents, why;
  const TextRead read = ReadBoundedText(path.c_str(), true, &contents, &why);
  if (read != TextRead::kOk) {
    // A missing profile is the usual case; one that breaks the bounds is named once.
    static bool told = false;
    if (read == TextRead::kRefused && !told) {
      std::fprintf(stderr, "vexo: the profile %s %s; its settings are not used\n", path.c_str(), why.c_str());
      told = true;
    }
    return false;
  }
  bool inSection = false;
  for (size_t at = 0; at < contents.size();) {
    size_t end = contents.find('\n', at);
    if (end == std::string::npos) end = contents.size();
    const std::string text = Trim(contents.substr(at, end - at));
    at = end + 1;
    if (text.empty() || text[0] == ';' || text[0] == '#') continue;
    if (text[0] == '[') {
      const size_t close = text.find(']');
      // Text after the ']' is ignored. A header without one ends the current section, so the keys
      // below it are skipped until the next matching header.
      inSection = close != std::string::npos && !strcasecmp(Trim(text.substr(1, close - 1)).c_str(), section);
      continue;
    }
    const size_t equals = text.find('=');
    if (!inSection || equals == std::string::npos) continue;
    // The first matching key wins, and a section that appears twice is searched in both places.
    if (strcasecmp(Trim(text.substr(0, equals)).c_str(), key)) continue;
    // Only the first '=' separates: "a=b=c" gives the value "b=c".
    std::string found = Trim(text.substr(equals + 1));
    // One matching pair of quotes comes off after trimming, so blanks inside the quotes survive;
    // the size test leaves a lone quote as it is.
    if (found.size() >= 2 && (found[0] == '"' || found[0] == '\'') && found.back() == found[0])
      found = found.substr(1, found.size() - 2);
    *value = found;
    return true;
  }
  return false;
}

}  // namespace

DWORD WINAPI GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD size) {
  if (!out || size == 0) return 0;
  std::string value;
  if (!section || !key || !FindProfileValue(section, key, &value)) value = defaultValue ? defaultValue : "";
  // size includes the terminator: with size 4, "hello" is stored as "hel" and 3 is returned.
  const size_t n = value.size() < size - 1 ? value.size() : size - 1;
  std::memcpy(out, value.data(), n);
  out[n] = '\0';
  return static_cast<DWORD>(n);
}

UINT WINAPI GetProfileIntA(LPCSTR section, LPCSTR key, int defaultValue) {
  std::string value;
  // A missing or empty value gives the default, but one that is present without a leading number,
  // such as "abc", gives 0.
  if (!section || !key || !FindProfileValue(section, key, &value) || value.empty())
    return static_cast<UINT>(defaultValue);
  // Leading number: optional sign, decimal or 0x hexadecimal; anything else reads as 0.
  const char* p = value.c_str();
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  // Unsigned, so that a number too large wraps modulo 2^32 instead of overflowing a signed type.
  uint32_t result = 0;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    // "0x1F" runs 1, then 1 * 16 + 15 = 31; the first character that is no hexadecimal digit ends
    // the number.
    for (p += 2;; ++p) {
      const char c = *p;
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) break;
      result = result * 16 + static_cast<uint32_t>(digit);
    }
  } else {
    for (; *p >= '0' && *p <= '9'; ++p) result = result * 10 + static_cast<uint32_t>(*p - '0');
  }
  // "-5" becomes 0xFFFFFFFB, which the caller reads as -5 once it is converted to int.
  return negative ? 0u - result : result;
}
