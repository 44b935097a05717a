// Starting playback: the line parsed into settings and the file list, the help shown when asked.
#include "app/playback_start.h"

#include "app/app_state.h"
#include "app/combined_line.h"
#include "app/file_list.h"
#include "app/help_text.h"
#include "app/parse_switches.h"
#include "app/playback_state.h"
#include "app/playback_summary.h"
#include "app/player_settings.h"
#include "app/switches.h"
#include "platform/cpu_features.h"

// Prepares a run from the command line: cancels are applied, switches are cut out into the
// settings, and the remainder becomes the file list, whose first name is taken at once.
bool StartPlayback(const char* line) {
  captionText = "VexoPlay";
  playback.soundActive = true;
  std::string combined = BuildCombinedLine(line ? line : "");
  ApplySwitchCancels(combined);
  if (!ParseSwitches(playerSettings, combined)) return false;
  playback.combinedLine = combined;
  playback.fileList = combined;
  TakeNextFileName(playback.currentName, playback.fileList);
  if (playback.currentName.empty()) {
    ShowHelp();
    return false;
  }
  if (playerSettings.noMmx) SetMmxUse(0);
  // Valid only after the first name is taken: a single file then leaves the list empty.
  playback.moreThanOneFile = !playback.fileList.empty();
  summary.playedFrames = 0;
  return true;
}
