// Taking the next name of the file list, starting it again while loops remain.
#include "app/list_pass.h"

#include "app/file_list.h"
#include "app/playback_state.h"
#include "app/player_settings.h"

void TakeNextName() {
  if (playback.moreThanOneFile && playback.fileList.empty() && --playerSettings.loopCount != 0)
    playback.fileList = playback.combinedLine;
  TakeNextFileName(playback.currentName, playback.fileList);
}
