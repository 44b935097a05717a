#pragma once
// What shows the desktop: the sdl presenter (real windows) or the headless one (none).
#include "platform/win32/desktop/rect_list.h"

struct Presenter {
  const char* name;
  // Takes pending events of the real display and turns them into input (input_events.h).
  void (*pollEvents)();
  // Shows the changed areas of the screen (screen coordinates) and follows the windows'
  // placement, visibility and captions.
  void (*present)(const RectList* changed);
};

// The sdl presenter, or null when SDL video cannot open a display.
const Presenter* OpenSdlPresenter();
const Presenter* HeadlessPresenter();
// The size of the real desktop that the sdl presenter opened on.
void PresenterDefaultScreen(int32_t* width, int32_t* height);
