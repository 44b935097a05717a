// The player window and display buffer for an opened video, with the progress strip's size.
#include "app/prepare_display.h"

#include "app/app_state.h"
#include "app/playback_state.h"
#include "app/player_settings.h"
#include "app/player_window.h"
#include "audio/dsound_driver.h"
#include "vexo/output.h"

namespace {

// The progress strip of /O.
constexpr uint32_t kStripWidth = 160;
constexpr uint32_t kStripHeight = 1;

}  // namespace

bool PrepareDisplay(Vexo* vexo) {
  const PlayerSettings& s = playerSettings;
  playback.anyOpened = true;
  // A frameRate of zero or more is whole milliseconds per frame, a negative one hundredths of a
  // millisecond: -6670 gives 66 ms.
  playback.frameMs = vexo->frameRate >= 0 ? vexo->frameRate : -vexo->frameRate / 100;
  // The resolution changes first, so that the window opens on the new screen.
  if (s.displayResolution != 0) SetScreenResolution(static_cast<uint32_t>(s.displayResolution));
  const uint32_t width = s.soundOnly ? kStripWidth : vexo->width;
  const uint32_t height = s.soundOnly ? kStripHeight : vexo->height;
  if (!OpenPlayerWindow(width, height, s.windowX, s.windowY, s.windowFlags)) return false;
  // Has to follow OpenPlayerWindow, since playerWindow is null until the window is created.
  if (s.useDirectSound) SetSoundWindow(playerWindow);
  const DisplayBuffer* d = playerDisplay;
  // Half the spare room on each axis centres a shown picture, as the buffer is at least its size:
  // 640 columns for a 320-wide picture give 160.
  playback.centreX = (d->width - vexo->width) / 2;
  playback.centreY = (d->rows - vexo->height) / 2;
  if (!s.soundOnly)
    VexoSetOutputBuffer(vexo,
                        static_cast<int32_t>(playback.centreX),
                        static_cast<int32_t>(playback.centreY),
                        static_cast<int32_t>(d->pitch),
                        static_cast<int32_t>(d->rows),
                        d->pixels,
                        d->bottomUp ? OUTPUT_BOTTOM_UP : 0);
  playback.lastFrameReached = false;
  return true;
}
