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

// sdl/presenter_sdl.cpp: the sdl presenter, or null when SDL video cannot open a display,
// and the size of the real desktop it opened on.
const Presenter* OpenSdlPresenter();
void PresenterDefaultScreen(int32_t* width, int32_t* height);

// desktop/presenter_headless.cpp
const Presenter* HeadlessPresenter();
