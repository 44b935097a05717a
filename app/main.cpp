// vexoplay: the player's process entry. Hands the command line to WinMain; --help (or -h)
// and --version answer on stdout.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/command_line.h"
#include "app/version.h"
#include "app/win_main.h"
#include "vexo_version.h"
#include "platform/win32/win32_kernel.h"

namespace {

const char kKeys[] =
    "\n  Keys while a video plays:\n"
    "    Space\t- Pause; again to go on.\n"
    "    Enter\t- While paused, show the next frame.\n"
    "    .\t- Skip to the next file.\n"
    "    Esc\t- Quit (also Alt+F4 and the close button).\n";

void PrintHelp() {
  std::string text = std::string("Usage: vexoplay [switches] FILE...\n\n") + kHelpText + "\n" + kKeys;
  for (size_t at; (at = text.find('\r')) != std::string::npos;) text.erase(at, 1);
  std::fputs(text.c_str(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // "-h" is the help unless a file of that name exists.
  const bool help =
      argc == 2 && (std::strcmp(argv[1], "--help") == 0 ||
                    (std::strcmp(argv[1], "-h") == 0 && GetFileAttributesA(argv[1]) == INVALID_FILE_ATTRIBUTES));
  if (help) {
    PrintHelp();
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("vexoplay %s (%s %s)\n%s\n", kReleaseVersion, kPlayerName, kPlayerVersion, kCopyrightNotice);
    return 0;
  }
  std::string line = JoinProcessCommandLine(argc, argv);
  return WinMain(GetModuleHandleA(nullptr), nullptr, line.data(), 0);
}
