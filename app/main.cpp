// vexoplay: the player's process entry. Hands the command line to WinMain; --help and
// --version answer on stdout.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/help_text.h"
#include "app/process_command_line.h"
#include "app/version.h"
#include "app/win_main.h"
#include "platform/win32/win32_kernel.h"

namespace {

void PrintHelp() {
  std::string text = std::string("Usage: vexoplay [switches] FILE...\n\n") + kHelpText + "\n";
  for (size_t at; (at = text.find('\r')) != std::string::npos;) text.erase(at, 1);
  std::fputs(text.c_str(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    PrintHelp();
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("vexoplay %s\n%s\n", kPlayerVersion, kCopyrightNotice);
    return 0;
  }
  std::string line = JoinProcessCommandLine(argc, argv);
  return WinMain(GetModuleHandleA(nullptr), nullptr, line.data(), 0);
}
