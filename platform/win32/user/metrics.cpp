// System metrics, the work area and screen-mode changes.
#include "platform/win32/desktop/desktop_state.h"
#include "platform/win32/user/cursor.h"

namespace {

RECT gWorkArea{0, 0, 0, 0};  // empty: the whole screen

RECT WorkArea() {
  const VirtualScreen& s = TheDesktop().screen;
  const RECT screen{0, 0, s.width, s.height};
  const RECT r = RectIntersect(gWorkArea, screen);
  return RectIsEmpty(r) ? screen : r;
}

}  // namespace

int WINAPI GetSystemMetrics(int index) {
  const VirtualScreen& s = TheDesktop().screen;
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN: return s.width;
    case SM_CYSCREEN: return s.height;
    case SM_CYFULLSCREEN: return s.height - 19;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_MOUSEPRESENT: return 1;
    default: return 0;
  }
}

// SPI_GETWORKAREA fills a RECT; SPI_SETWORKAREA (0x2F) takes one (empty: the whole screen).
BOOL WINAPI SystemParametersInfoA(UINT action, UINT, LPVOID out, UINT) {
  if (!out) return FALSE;
  if (action == SPI_GETWORKAREA) {
    *static_cast<RECT*>(out) = WorkArea();
    return TRUE;
  }
  if (action == 0x002Fu) {
    gWorkArea = *static_cast<const RECT*>(out);
    return TRUE;
  }
  return FALSE;
}

// Changes the virtual screen's size and depth (15 is accepted beside 8, 16, 24, 32); null
// returns to the mode the desktop started with.
LONG WINAPI ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags) {
  Desktop& d = TheDesktop();
  const VirtualScreen& s = d.screen;
  int32_t width = d.initialWidth, height = d.initialHeight, depth = d.initialDepth;
  if (mode) {
    if (mode->dmSize < 124) return DISP_CHANGE_BADMODE;
    width = (mode->dmFields & DM_PELSWIDTH) ? static_cast<int32_t>(mode->dmPelsWidth) : s.width;
    height = (mode->dmFields & DM_PELSHEIGHT) ? static_cast<int32_t>(mode->dmPelsHeight) : s.height;
    depth = (mode->dmFields & DM_BITSPERPEL) ? static_cast<int32_t>(mode->dmBitsPerPel) : s.depth;
  }
  if (width < 160 || height < 100 || width > 8192 || height > 8192 ||
      (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32))
    return DISP_CHANGE_BADMODE;
  if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
  if (width == s.width && height == s.height && depth == s.depth) return DISP_CHANGE_SUCCESSFUL;
  // The software cursor lets go of the old screen memory and is drawn on the new one.
  CursorDropFromScreen();
  const bool changed = DesktopSetMode(width, height, depth);
  CursorDrawOnScreen();
  if (!changed) return DISP_CHANGE_FAILED;
  RepaintExposedBy(RECT{0, 0, width, height});
  SendToTopLevels(WM_DISPLAYCHANGE, static_cast<WPARAM>(depth), MAKELONG(width, height));
  return DISP_CHANGE_SUCCESSFUL;
}
