// Joining argv into the player's command line, quoting arguments with blanks.
#include "app/process_command_line.h"

#include <sys/stat.h>

#include "app/command_text.h"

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
