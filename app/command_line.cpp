// The line's sources (argv joined, the preset field, string resource 1) and the file list taken from it.
#include "app/command_line.h"

#include <sys/stat.h>

#include "app/preset_field.h"
#include "platform/win32/win32_kernel.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Every "/" of the argument starts a switch: "/X" followed by a number ("/X12", "/X-3"),
// by nothing or a character up to "/" (flag form), or a cancel "/-X".
bool ReadsAsSwitches(const std::string& argument) {
  for (size_t i = argument.find('/'); i != std::string::npos; i = argument.find('/', i)) {
    size_t k = i + 2;
    if (k > argument.size()) return false;
    if (argument[i + 1] == '-') {
      if (k >= argument.size()) return false;
      i = k + 1;
      continue;
    }
    const bool negative = CharAt(argument, k) == '-' && IsDigit(CharAt(argument, k + 1));
    if (negative || IsDigit(CharAt(argument, k))) {
      for (k += negative ? 1 : 0; IsDigit(CharAt(argument, k)); ++k) {
      }
    } else if (k < argument.size() && static_cast<signed char>(argument[k]) > '/') {
      return false;
    }
    i = k;
  }
  return true;
}

// A path: the argument (before any "|") exists, or the folder it names does, or it holds a
// second "/" and cannot be read as switches ("/no/such/file.vxo").
bool IsPath(const std::string& argument) {
  const std::string path = argument.substr(0, argument.find('|'));
  struct stat info;
  if (stat(path.c_str(), &info) == 0) return true;
  const size_t first = path.find('/');
  if (first != std::string::npos && path.find('/', first + 1) != std::string::npos && !ReadsAsSwitches(path))
    return true;
  const size_t slash = path.rfind('/');
  return slash != std::string::npos && slash > 0 && stat(path.substr(0, slash).c_str(), &info) == 0 &&
         S_ISDIR(info.st_mode);
}

void TakeName(std::string& name, std::string& list) {
  size_t start = 0;
  while (start < list.size() && IsBlank(list[start])) ++start;
  list.erase(0, start);
  name.clear();
  if (list.empty()) return;
  size_t consumed;
  const size_t close = list[0] == '"' ? list.find('"', 1) : std::string::npos;
  if (list[0] == '"' && close == std::string::npos) {
    name = list;  // no closing quote: the rest is one name, quote included
    consumed = list.size();
  } else if (list[0] == '"') {
    name = list.substr(1, close - 1);
    consumed = close + 1;
  } else {
    consumed = 0;
    while (consumed < list.size() && !IsBlank(list[consumed])) ++consumed;
    name = list.substr(0, consumed);
  }
  // The separator: blanks and at most one comma, after quoted names too.
  while (consumed < list.size() && IsBlank(list[consumed])) ++consumed;
  if (consumed < list.size() && list[consumed] == ',') ++consumed;
  list.erase(0, consumed);
  TrimBlanks(name);
}

}  // namespace

std::string JoinProcessCommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument.empty()) continue;
    if (IsPath(argument))
      for (char& c : argument)
        if (c == '/') c = '\\';
    bool hasBlank = false;
    for (char c : argument) hasBlank = hasBlank || IsBlank(c);
    if (!line.empty()) line += ' ';
    line += hasBlank ? '"' + argument + '"' : argument;
  }
  return line;
}

void TrimBlanks(std::string& s) {
  size_t begin = 0, end = s.size();
  while (begin < end && IsBlank(s[begin])) ++begin;
  while (end > begin && IsBlank(s[end - 1])) --end;
  s = s.substr(begin, end - begin);
}

std::string BuildCombinedLine(const std::string& processCommandLine) {
  std::string line = PresetFieldText();
  char prefix[513];
  const int length = LoadStringA(nullptr, 1, prefix, sizeof prefix);
  for (int i = 0; i < length && prefix[i] != '~' && prefix[i] != '\0'; ++i) line += prefix[i];
  line += processCommandLine;
  return line;
}

void TakeNextFileName(std::string& name, std::string& list) {
  do TakeName(name, list);
  while (name.empty() && !list.empty());
}
