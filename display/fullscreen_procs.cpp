// The window procedures swapped in for the full-screen modes, and the frames sent to the full-screen window.
#include "display/fullscreen_procs.h"

#include <cstring>

#include "display/display_state.h"
#include "platform/win32/win32_dispdib.h"

namespace {

// Player windows whose procedure was replaced, with the procedure they had before; kept
// for the run, since the replacement stays after the display closes.
struct ReplacedProc {
  HWND window;
  WNDPROC old;
};
// Unused entries hold a null window, which IsWindow denies, so they count as free.
ReplacedProc gReplaced[8];

WNDPROC OldPlayerProc(HWND window) {
  for (const ReplacedProc& r : gReplaced)
    if (r.window == window) return r.old;
  return DefWindowProcA;
}

LRESULT CALLBACK FullScreenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DisplayBuffer* d = TheDisplayState().fullScreenDisplay;
  // Messages can still arrive when no display is served. The class's own procedure, which
  // replacing the window's procedure does not alter, then takes them.
  if (!d || d->fullScreenWindow != window) {
    const WNDPROC classProc = reinterpret_cast<WNDPROC>(GetClassLongA(window, GCL_WNDPROC));
    return CallWindowProcA(classProc ? classProc : DefWindowProcA, window, message, wParam, lParam);
  }
  if (message != WM_ACTIVATE) return CallWindowProcA(d->fullScreenOldProc, window, message, wParam, lParam);
  SendMessageA(d->window, kFullScreenActivateMessage, wParam, lParam);
  if (LOWORD(wParam) != WA_INACTIVE) {
    d->fullScreenActive = 1;
    // The old procedure handles the activation before the picture is put back. On deactivation the
    // order is reversed: mode 3's memory is saved before the old procedure runs.
    const LRESULT answer = CallWindowProcA(d->fullScreenOldProc, window, message, wParam, lParam);
    if (d->mode == 3)
      std::memcpy(d->pixels, d->savedScreen, kSavedScreenBytes);
    else
      SendFullScreenFrame(d);
    return answer;
  }
  d->fullScreenActive = 0;
  if (d->mode == 3) std::memcpy(d->savedScreen, d->pixels, kSavedScreenBytes);
  return CallWindowProcA(d->fullScreenOldProc, window, message, wParam, lParam);
}

LRESULT CALLBACK PlayerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const DisplayBuffer* d = TheDisplayState().fullScreenDisplay;
  // Windows uses the low four bits of the command itself, so they are masked off: 0xF122 still
  // counts as SC_RESTORE, 0xF120.
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_RESTORE && d && d->window == window) {
    SetFocus(d->fullScreenWindow);
    return 0;
  }
  return CallWindowProcA(OldPlayerProc(window), window, message, wParam, lParam);
}

WNDPROC ReplacePlayerProc(HWND window) {
  // A window that is opened again already has PlayerProc. Replacing it once more would record
  // PlayerProc as its own predecessor, and each forwarded message would call itself without end.
  for (const ReplacedProc& r : gReplaced)
    if (r.window == window && reinterpret_cast<WNDPROC>(GetWindowLongA(window, GWL_WNDPROC)) == PlayerProc)
      return r.old;
  const WNDPROC old =
      reinterpret_cast<WNDPROC>(SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(PlayerProc)));
  ReplacedProc* slot = nullptr;
  // An entry for this same window wins even when a free one was found earlier, so a window never
  // has two records.
  for (ReplacedProc& r : gReplaced)
    if (r.window == window || (!slot && !IsWindow(r.window))) slot = &r;
  if (!slot) slot = &gReplaced[0];
  *slot = ReplacedProc{window, old};
  return old;
}

}  // namespace

void InstallFullScreenProcs(DisplayBuffer* d) {
  TheDisplayState().fullScreenDisplay = d;
  d->fullScreenOldProc = reinterpret_cast<WNDPROC>(
      SetWindowLongA(d->fullScreenWindow, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(FullScreenProc)));
  d->windowOldProc = ReplacePlayerProc(d->window);
}

void ForgetFullScreenDisplay(DisplayBuffer* d) {
  DisplayState& s = TheDisplayState();
  // A display opened later may have taken over the procedures, and closing an older one must not
  // cut it off.
  if (s.fullScreenDisplay == d) s.fullScreenDisplay = nullptr;
}

void SendFullScreenFrame(DisplayBuffer* d) {
  SetSharedHeader(static_cast<LONG>(d->pitch), static_cast<LONG>(d->rows));
  COPYDATASTRUCT data{DISPDIB_FRAME, d->pitch * d->rows, d->pixels};
  // The call returns after the window has handled the message, so data can live on the stack and
  // pixels are not read later.
  SendMessageA(d->fullScreenWindow, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}
