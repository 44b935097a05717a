// The headless presenter: no real display; input comes only from VEXO_INPUT.
#include "platform/win32/desktop/presenter.h"

namespace {

void NoEvents() {}
void NoPresent(const RectList*) {}

const Presenter kHeadless{"headless", NoEvents, NoPresent};

}  // namespace

const Presenter* HeadlessPresenter() { return &kHeadless; }
