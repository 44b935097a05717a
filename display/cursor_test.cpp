// The cursor test: a pixel under the cursor is written straight into screen memory while
// the cursor shows; when hiding the cursor brings the old pixel back, the cursor is drawn
// in software over a saved copy of the screen.
#include "display/cursor_test.h"

#include <cstring>

#include "display/display_state.h"
#include "platform/win32/win32_gdi.h"
#include "platform/win32/win32_kernel.h"

namespace {

constexpr char kClass[] = "MouseTypeWind";

LRESULT CALLBACK MouseTypeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_DESTROY: return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

// ShowCursor FALSE until the display count is negative; answers the calls made.
int HideCursor() {
  int calls = 1;
  while (ShowCursor(FALSE) >= 0) ++calls;
  return calls;
}

// Writes a whole pixel at the cursor's spot: all bits clear when c0 is not black, else set.
void WriteSpot(IDirectDrawSurface* surface, POINT spot, COLORREF c0) {
  DDSURFACEDESC desc{};
  desc.dwSize = kSurfaceDescSize;
  if (LockWholeSurface(surface, &desc) != DD_OK) return;
  const uint32_t bytes = desc.ddpfPixelFormat.dwRGBBitCount / 8;
  uint8_t* at = static_cast<uint8_t*>(desc.lpSurface) + static_cast<ptrdiff_t>(spot.y) * desc.lPitch + spot.x * bytes;
  std::memset(at, c0 ? 0x00 : 0xFF, bytes);
  surface->Unlock(desc.lpSurface);
}

}  // namespace

HRESULT LockWholeSurface(IDirectDrawSurface* surface, DDSURFACEDESC* desc) {
  HRESULT answer = surface->Lock(nullptr, desc, DDLOCK_WAIT, nullptr);
  while (answer == DDERR_SURFACELOST) {
    if (surface->Restore() != DD_OK) return DDERR_SURFACELOST;
    answer = surface->Lock(nullptr, desc, DDLOCK_WAIT, nullptr);
  }
  return answer;
}

uint32_t CursorTest(IDirectDrawSurface* surface, HCURSOR cursor) {
  if (!GetSystemMetrics(SM_MOUSEPRESENT)) return 0;
  DDSURFACEDESC desc{};
  desc.dwSize = kSurfaceDescSize;
  if (LockWholeSurface(surface, &desc) != DD_OK) return 0;
  surface->Unlock(desc.lpSurface);
  const uint32_t bits = desc.ddpfPixelFormat.dwRGBBitCount;
  DisplayState& s = TheDisplayState();
  if (s.cursorTested && s.cursorTestCursor == cursor && s.cursorTestSurface == desc.lpSurface &&
      s.cursorTestBits == bits)
    return s.cursorTestAnswer;

  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA wc{};
  wc.style = CS_NOCLOSE;
  wc.lpfnWndProc = MouseTypeProc;
  wc.hInstance = instance;
  wc.hCursor = cursor;
  wc.lpszClassName = kClass;
  RegisterClassA(&wc);
  POINT cursorAt{};
  GetCursorPos(&cursorAt);
  HWND window = CreateWindowExA(WS_EX_TOPMOST,
                                kClass,
                                "",
                                WS_POPUP | WS_VISIBLE,
                                cursorAt.x - 16,
                                cursorAt.y - 16,
                                32,
                                32,
                                nullptr,
                                nullptr,
                                instance,
                                nullptr);
  uint32_t answer = 0;
  int count = 0;  // ShowCursor calls net of each other: hides minus shows
  HCURSOR before = nullptr;
  if (window) {
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    POINT spot = cursorAt;
    ScreenToClient(window, &spot);
    HDC dc = GetDC(window);
    count += HideCursor();
    const COLORREF c0 = GetPixel(dc, spot.x, spot.y);
    before = SetCursor(cursor);
    while (ShowCursor(TRUE) < 0) --count;
    --count;
    SetCursor(cursor);
    WriteSpot(surface, cursorAt, c0);
    count += HideCursor();
    const COLORREF c1 = GetPixel(dc, spot.x, spot.y);
    if (c1 == c0) {
      answer = 1;
    } else {
      SetPixel(dc, spot.x, spot.y, c0);
    }
    ReleaseDC(window, dc);
    DestroyWindow(window);
  }
  UnregisterClassA(kClass, instance);
  for (; count > 0; --count) ShowCursor(TRUE);
  for (; count < 0; ++count) ShowCursor(FALSE);
  if (window) SetCursor(before);
  s.cursorTested = true;
  s.cursorTestCursor = cursor;
  s.cursorTestSurface = desc.lpSurface;
  s.cursorTestBits = bits;
  s.cursorTestAnswer = answer;
  return answer;
}
