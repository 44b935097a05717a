// vexoplay: parses the command line and reports on stderr what it would play.
#include <cstdio>
#include <string>

#include "app/combined_line.h"
#include "app/file_list.h"
#include "app/help_text.h"
#include "app/parse_switches.h"
#include "app/player_settings.h"
#include "app/process_command_line.h"
#include "app/switches.h"

int main(int argc, char** argv) {
  std::string line = BuildCombinedLine(JoinProcessCommandLine(argc, argv));
  ApplySwitchCancels(line);
  if (!ParseSwitches(playerSettings, line)) return 0;
  std::string list = line;
  std::string name;
  TakeNextFileName(name, list);
  if (name.empty()) {
    ShowHelp();
    return 0;
  }
  const PlayerSettings& s = playerSettings;
  std::fprintf(stderr,
               "vexoplay: settings: loop %d, frame rate %d, open flags 0x%X, window flags 0x%X, "
               "window %d,%d, sound only %d, DirectSound %d\n",
               s.loopCount, s.frameRateOverride, s.openFlags, s.windowFlags, s.windowX, s.windowY, s.soundOnly,
               s.useDirectSound);
  for (; !name.empty(); TakeNextFileName(name, list)) std::fprintf(stderr, "vexoplay: would play \"%s\"\n", name.c_str());
  return 0;
}
