/*
 * Turns the separate arguments into the single line that the switch parser cuts apart. IsPath asks
 * the file system which arguments are paths, and those lose their "/", since the parser would take
 * it for the start of a switch.
 */
#include "app/process_command_line.h"

#include <sys/stat.h>

#include "app/command_text.h"

namespace {

// A path: the argument (before any "|") exists, or the folder it names does.
bool IsPath(const std::string& argument) {
  const std::string path = argument.substr(0, argument.find('|'));
  struct stat info;
  if (stat(path.c_str(), &info) == 0) return true;
  const size_t slash = path.rfind('/');
  // A file that does not exist yet still counts when its folder does; a lone "/" at position 0, as
  // in /L2, names no folder, so switches stay as they are.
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
