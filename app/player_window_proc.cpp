// The player window's procedure: painting, palette, alignment, keys and clicks, and the key
// queue it fills for the driver.
#include <cstring>

#include "app/player_window.h"

uint8_t keyQueueCount = 0;
uint32_t clickCount = 0;

namespace {

// Key codes waiting for the driver, oldest first.
uint8_t keyQueue[kKeyQueueSize];

// Sent by the full-screen window's procedure with the parameters of each WM_ACTIVATE.
constexpr UINT kFullScreenActivate = 23160;

constexpr int kCodeShiftTab = 137;
// Each group holds ten keys in a row: F1 to F10 are 208 to 217, with Shift 218 to 227, with Ctrl
// 228 to 237, with Alt 238 to 247.
constexpr int kCodeF1 = 208, kCodeShiftF1 = 218, kCodeCtrlF1 = 228, kCodeAltF1 = 238;
constexpr int kCodeAltF10 = 247;
constexpr LPARAM kAltBit = LPARAM(1) << 29;

bool Down(int virtualKey) { return GetKeyState(virtualKey) < 0; }

bool IsFunctionKey(WPARAM key, WPARAM last) { return key >= VK_F1 && key <= last; }

// Code for WM_CHAR, WM_KEYDOWN or WM_SYSKEYDOWN with these parameters; -1 when the key is
// not one the player queues (it then goes to the default procedure).
int TranslatePlayerKey(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CHAR: {
      const int code = static_cast<int>(wParam & 0xFF);
      return code == VK_TAB && Down(VK_SHIFT) ? kCodeShiftTab : code;
    }
    case WM_KEYDOWN: {
      if (IsFunctionKey(wParam, VK_F10)) {
        const int n = static_cast<int>(wParam - VK_F1);
        // Shift is tested first and wins over Ctrl; Shift+F3 gives 218 + 2 = 220.
        if (Down(VK_SHIFT)) return kCodeShiftF1 + n;
        if (Down(VK_CONTROL)) return kCodeCtrlF1 + n;
        return kCodeF1 + n;
      }
      // Adding 128 keeps these keys apart from characters with the same number: Page Up is virtual
      // key 33, as is the character "!", and is queued as 161.
      if ((wParam >= VK_PRIOR && wParam <= VK_DOWN) || wParam == VK_INSERT || wParam == VK_DELETE)
        return static_cast<int>(wParam) + 128;
      return -1;
    }
    case WM_SYSKEYDOWN:
      if (IsFunctionKey(wParam, VK_F9)) return kCodeAltF1 + static_cast<int>(wParam - VK_F1);
      // Windows sends F10 as a system key even without Alt, so the Alt bit decides between 247 and
      // the plain 217.
      if (wParam == VK_F10) return (lParam & kAltBit) ? kCodeAltF10 : kCodeF1 + 9;
      return -1;
    default: return -1;
  }
}

bool FullScreenDisplay() { return playerDisplay && playerDisplay->fullScreen; }

LRESULT RealisePalette() {
  DisplayBuffer* d = playerDisplay;
  if (!d || d->fullScreen) return 0;
  if (!d->gdiPalette) BuildDisplayPalette(d);
  HDC dc = GetDC(d->window);
  HPALETTE old = SelectPalette(dc, d->gdiPalette, FALSE);
  const UINT changed = RealizePalette(dc);
  if (d->shown && d->window) InvalidateRect(d->window, nullptr, FALSE);
  SelectPalette(dc, old, FALSE);
  ReleaseDC(d->window, dc);
  return static_cast<LRESULT>(changed);
}

// BeginPaint and EndPaint run even without a display buffer: they validate the update area, and
// Windows would otherwise keep sending WM_PAINT.
void Paint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  if (DisplayBuffer* d = playerDisplay) {
    if (d->converter && (d->converterFormat & FORMAT_INTERLACE))
      PatBlt(dc, 0, 0, static_cast<int>(d->outWidth), static_cast<int>(d->outHeight), BLACKNESS);
    BlitDisplay(d, dc, 0, 0, 0, 0, static_cast<int32_t>(d->width), static_cast<int32_t>(d->rows));
  }
  EndPaint(window, &ps);
}

// Keeps the client area's left edge on a multiple of 8 pixels (a remainder of 4 rounds down).
void AlignOnScreen(WINDOWPOS* pos) {
  if (pos->flags & SWP_NOMOVE) return;
  // Adding 3 before clearing the low three bits rounds remainders 5 to 7 up: with clientLeft 4 and
  // x 105, the edge at 109 moves to 112 and x becomes 108.
  pos->x = ((pos->x + clientLeft + 3) & ~7) - clientLeft;
}

// Positions 0 and 3 of the standard system menu are Restore and Minimize; either command greys its
// own entry and enables the other.
void FollowMinimised(HWND window, WPARAM command) {
  HMENU menu = GetSystemMenu(window, FALSE);
  if (command == SC_MINIMIZE) {
    EnableMenuItem(menu, 0, MF_BYPOSITION | MF_ENABLED);
    EnableMenuItem(menu, 3, MF_BYPOSITION | MF_GRAYED);
  } else if (command == SC_RESTORE) {
    EnableMenuItem(menu, 0, MF_BYPOSITION | MF_GRAYED);
    EnableMenuItem(menu, 3, MF_BYPOSITION | MF_ENABLED);
  }
}

}  // namespace

LRESULT CALLBACK PlayerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY: PostQuitMessage(0); return 0;
    case WM_PAINT: Paint(window); return 0;
    // The default procedure would destroy the window here; a queued code leaves the ending to the
    // driver.
    case WM_CLOSE: QueueKey(241); return 0;
    case WM_QUERYENDSESSION:
    case WM_ERASEBKGND: return 1;
    case WM_WINDOWPOSCHANGING: AlignOnScreen(reinterpret_cast<WINDOWPOS*>(lParam)); break;
    case WM_NCHITTEST:
    case kFullScreenActivate:
      if (FullScreenDisplay()) return HTCLIENT;
      break;
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_SYSKEYDOWN: {
      const int code = TranslatePlayerKey(message, wParam, lParam);
      if (code < 0) break;
      QueueKey(static_cast<uint8_t>(code));
      return 0;
    }
    // The system uses the low four bits of the command itself, so they are masked off before the
    // comparison.
    case WM_SYSCOMMAND: FollowMinimised(window, wParam & 0xFFF0); break;
    case WM_LBUTTONUP: ++clickCount; return 0;
    case WM_RBUTTONUP: return 0;
    case WM_QUERYNEWPALETTE: return RealisePalette();
    case WM_PALETTECHANGED:
      // Answering the window's own palette change would start another one, without end.
      if (reinterpret_cast<HWND>(wParam) == window) return 0;
      return RealisePalette();
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void QueueKey(uint8_t code) {
  if (keyQueueCount >= kKeyQueueSize) return;
  keyQueue[keyQueueCount++] = code;
}

int TakeKey() {
  if (keyQueueCount == 0) return -1;
  const uint8_t code = keyQueue[0];
  --keyQueueCount;
  // The areas overlap, hence memmove; the count is already lowered, so just the remaining codes
  // shift down.
  std::memmove(keyQueue, keyQueue + 1, keyQueueCount);
  return code;
}
