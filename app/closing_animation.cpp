// Switching to the closing animation after the list: settings reset for it, the display back to one-to-one.
#include "app/closing_animation.h"

#include "display/display_buffer.h"
#include "app/playback_state.h"
#include "app/player_settings.h"
#include "app/player_window.h"

namespace {

constexpr uint32_t kQuitDisabled = 4;

}  // namespace

// closingMode serves as the latch: once set here, a second call returns false, and EndFile no
// longer overwrites the summary's statistics.
bool StartClosingAnimation() {
  if (playback.closingMode || !playback.anyOpened) return false;
  PlayerSettings& s = playerSettings;
  playback.closingMode = true;
  s.loopCount = 1;
  // Clears only bit 4, so a mask of 7 becomes 3 and ActOnKey lets Escape through.
  s.disabledControls &= ~kQuitDisabled;
  playback.currentName.clear();
  playback.fileList.clear();
  playback.paused = 0;
  s.stretchWidth = s.stretchHeight = 0;
  s.frameInCaption = false;
  if (DisplayBuffer* d = playerDisplay) {
    ClearDisplay(d);
    if (d->converter) {
      // Scaling bits go before 1X is set, matching the unscaled output size stored below.
      d->converterFormat = (d->converterFormat & ~(FORMAT_2X | FORMAT_SMOOTH | FORMAT_INTERLACE)) | FORMAT_1X;
      SetConverterFormat(d->converter, d->converterFormat);
    }
    d->outWidth = d->width;
    d->outHeight = d->rows;
  }
  s.windowFlags |= WINDOW_KEEP_PICTURE;
  s.openFlags = (s.openFlags & ~VEXO_FORCE_FRAME_RATE) | VEXO_HEIGHT_MODE_BITS;
  return true;
}
