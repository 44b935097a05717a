// The headless presenter: no real display; input comes only from VEXO_INPUT (and the quit
// requests of SDL sound).
#include "platform/win32/desktop/presenter.h"
#include "platform/win32/sdl/sdl_quit.h"

namespace {

void NoPresent(const RectList*) {}

const Presenter kHeadless{"headless", PollSdlQuit, NoPresent};

}  // namespace

const Presenter* HeadlessPresenter() { return &kHeadless; }
