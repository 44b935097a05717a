// The default window procedure.
#include <cstring>

#include "platform/win32/desktop/desktop_state.h"
#include "platform/win32/gdi/gdi_blit.h"

namespace {

// Supplies the standard behaviour for messages that a window's own procedure passes on. Several
// answers send further messages, so one input can run a chain: Alt+F4 becomes WM_SYSCOMMAND, then
// WM_CLOSE, then DestroyWindow, and a procedure that handles one link itself stops the rest. Hit
// testing narrows a screen point down from the outer rectangle to client area and caption, and
// what remains is border.
LRESULT HitTest(const Window* w, LPARAM lParam) {
  const LONG x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  if (!RectContainsPoint(w->rect, x, y)) return HTNOWHERE;
  const RECT client = ClientRectOnScreen(w);
  if (RectContainsPoint(client, x, y)) return HTCLIENT;
  const RECT in = FrameInsets(w->style, w->exStyle);
  if (y < w->rect.top + in.top && y >= w->rect.top + in.left && x >= w->rect.left + in.left &&
      x < w->rect.right - in.right)
    return HTCAPTION;
  return HTBORDER;
}

LRESULT EraseBackground(const Window* w, HDC dc) {
  const HBRUSH brush = TheDesktop().classes[w->classIndex].wc.hbrBackground;
  const GdiObject* o = FindGdiObject(reinterpret_cast<HGDIOBJ>(brush), kGdiBrush);
  // The zero answer makes BeginPaint report fErase as TRUE, leaving the background to the painter.
  if (!o || o->brushColour == CLR_INVALID) return 0;
  DcTarget target;
  if (!ResolveDcTarget(dc, &target)) return 0;
  const RECT client = ClientRectOnScreen(w);
  FillTarget(&target,
             0,
             0,
             client.right - client.left,
             client.bottom - client.top,
             DesktopPixelFromColour(o->brushColour),
             false);
  return 1;
}

}  // namespace

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = FindWindowRecord(window);
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_SYSCOMMAND:
      // The low four bits are not part of the command: 0xF063 still means SC_CLOSE, 0xF060.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageA(window, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); break;
        case SC_RESTORE: ShowWindow(window, SW_RESTORE); break;
        default: break;
      }
      return 0;
    case WM_SYSKEYDOWN:
      // Bit 29 is set while Alt is held down.
      if (wParam == VK_F4 && (lParam & (1 << 29))) SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_NCHITTEST: return HitTest(w, lParam);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Even with nothing to draw, this pair is needed: it clears the update area and has the
      // background erased.
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return EraseBackground(w, reinterpret_cast<HDC>(wParam));
    case WM_NCPAINT: DrawWindowFrame(w, TheDesktop().active == window); return 0;
    case WM_NCACTIVATE: DrawWindowFrame(w, wParam != 0); return TRUE;
    case WM_ACTIVATE:
      // This is where an activated window gets the keyboard focus; a procedure that keeps
      // WM_ACTIVATE to itself must call SetFocus.
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetFocus(window);
      return 0;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lParam);
      std::strncpy(w->text, text ? text : "", sizeof w->text - 1);
      // strncpy writes no terminator when the text fills the space.
      w->text[sizeof w->text - 1] = 0;
      ++TheDesktop().layoutSerial;
      return TRUE;
    }
    case WM_GETTEXT: {
      char* out = reinterpret_cast<char*>(lParam);
      if (!out || wParam == 0) return 0;
      size_t n = std::strlen(w->text);
      // One byte is kept for the terminator: with room for 10, a text of 12 characters is cut to
      // 9. The zero test above keeps the subtraction from wrapping.
      if (n > wParam - 1) n = wParam - 1;
      std::memcpy(out, w->text, n);
      out[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(std::strlen(w->text));
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        SetCursor(TheDesktop().classes[w->classIndex].wc.hCursor);
        return TRUE;
      }
      SetCursor(LoadCursorA(nullptr, IDC_ARROW));
      return FALSE;
    case WM_MOUSEACTIVATE: return MA_ACTIVATE;
    case WM_WINDOWPOSCHANGED: {
      // SetWindowPos does not send WM_MOVE and WM_SIZE itself, so a procedure that does not pass
      // this message on misses them.
      const RECT client = ClientRectOnScreen(w);
      SendMessageA(window, WM_MOVE, 0, MAKELONG(client.left, client.top));
      if (!w->minimised)
        SendMessageA(window, WM_SIZE, 0, MAKELONG(client.right - client.left, client.bottom - client.top));
      return 0;
    }
    default: return 0;
  }
}
