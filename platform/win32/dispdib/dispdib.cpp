// The "DisplayDibWindow" class: begin, palette, frame and end messages; the refresh of the
// direct-mode memory, posted by a multimedia timer and drawn on the window's thread when
// that memory changed; keyboard, mouse and close input passed on to the window's owner.
#include <cstring>

#include "platform/aligned_alloc.h"
#include "platform/win32/desktop/desktop.h"
#include "platform/win32/dispdib/dispdib_display.h"
#include "platform/win32/win32_dispdib.h"
#include "platform/win32/win32_mmsystem.h"

namespace {

constexpr UINT kRefreshMessage = WM_USER + 0x3F0;
constexpr UINT kRefreshMs = 16;
constexpr int32_t kMaxSide = 2048;
constexpr DWORD kDescriptionBytes = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);
constexpr int kMaxDisplays = 4;

// A slot is taken in WM_CREATE and emptied in WM_DESTROY; outside that span FindDisplay returns
// null for the window.
DisplayDib* displays[kMaxDisplays] = {};

DisplayDib* FindDisplay(HWND window) {
  for (DisplayDib* d : displays) {
    if (d && d->window == window) return d;
  }
  return nullptr;
}

// Called by the timer and not in the window's message loop, so it draws nothing itself. The
// exchange lets one refresh message at most be outstanding, however many ticks pass meanwhile.
void CALLBACK RefreshTick(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto* d = reinterpret_cast<DisplayDib*>(user);
  if (!d->refreshPending.exchange(true)) PostMessageA(d->window, kRefreshMessage, 0, 0);
}

// Ends the display: the timer stopped, the system colours given back, the frame freed.
void EndDisplay(DisplayDib* d) {
  if (d->refreshTimer) timeKillEvent(d->refreshTimer);
  d->refreshTimer = 0;
  // The flag makes a second call harmless: WM_DESTROY after DISPDIB_END does not put the old
  // colours back again.
  if (d->savedPalette) {
    DesktopSetHardwarePalette(d->systemColours);
    d->savedPalette = false;
  }
  FreeAligned(d->frame);
  d->frame = nullptr;
  FreeAligned(d->directShown);
  d->directShown = nullptr;
  d->begun = d->haveFrame = false;
}

// The header is checked in full before EndDisplay, so a refused begin leaves a running display as
// it was. A failed frame allocation comes after it and leaves the display ended.
BOOL Begin(DisplayDib* d, int32_t lines, const COPYDATASTRUCT& data) {
  if (data.cbData < sizeof(BITMAPINFOHEADER) || !data.lpData) return FALSE;
  BITMAPINFOHEADER header;
  std::memcpy(&header, data.lpData, sizeof header);
  // A negative height means the rows are stored top-down; its size is the row count.
  int32_t rows = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  if (header.biSize != sizeof header || header.biBitCount != 8 || header.biWidth <= 0 || header.biWidth > kMaxSide ||
      rows <= 0 || rows > kMaxSide) {
    return FALSE;
  }
  EndDisplay(d);
  // Both sides are at most 2048, so the product is at most 4194304 and cannot overflow.
  d->frame = static_cast<uint8_t*>(AllocAligned(static_cast<uint32_t>(header.biWidth * rows)));
  if (!d->frame) return FALSE;
  std::memset(d->frame, 0, static_cast<size_t>(header.biWidth) * rows);
  d->lines = lines;
  d->width = header.biWidth;
  d->rows = rows;
  d->bottomUp = header.biHeight > 0;
  VirtualScreen* screen = DesktopScreen();
  if (screen->depth == 8) {
    // EndDisplay above has already given back colours saved by an earlier begin, so a repeated
    // begin saves the system's colours and not the previous picture's.
    std::memcpy(d->systemColours, screen->systemPalette, sizeof d->systemColours);
    d->savedPalette = true;
  }
  d->begun = true;
  // Periodic refreshes of the direct memory belong to the 200-line mode. If directShown cannot be
  // allocated, DisplayDibDirectChanged reports a change at each refresh, so the picture still
  // follows the memory.
  if (lines == 200) {
    d->directShown = static_cast<uint8_t*>(AllocAligned(kDirectBytes));
    d->refreshTimer = timeSetEvent(kRefreshMs, 1, RefreshTick, reinterpret_cast<DWORD_PTR>(d), TIME_PERIODIC);
  }
  DrawDisplayDib(d);
  return TRUE;
}

BOOL CopyData(DisplayDib* d, const COPYDATASTRUCT* data) {
  if (!data) return FALSE;
  switch (data->dwData) {
    case DISPDIB_BEGIN_240: return Begin(d, 240, *data);
    case DISPDIB_BEGIN_200: return Begin(d, 200, *data);
    case DISPDIB_PALETTE_240:
    case DISPDIB_PALETTE_200: {
      // The header must be there in full but is skipped; the 256 colours behind it are what
      // counts.
      if (data->cbData < kDescriptionBytes || !data->lpData) return FALSE;
      RGBQUAD colours[256];
      std::memcpy(colours, static_cast<const uint8_t*>(data->lpData) + sizeof(BITMAPINFOHEADER), sizeof colours);
      // Also accepted before a begin: the pixel values are kept and the draw returns early.
      SetDisplayDibColours(d, colours);
      DrawDisplayDib(d);
      return TRUE;
    }
    case DISPDIB_FRAME: {
      if (!d->begun || !data->lpData) return FALSE;
      size_t size = static_cast<size_t>(d->width) * d->rows;
      // A short frame replaces the first bytes and leaves the rest of the previous picture; a long
      // one is cut to width * rows.
      std::memcpy(d->frame, data->lpData, data->cbData < size ? data->cbData : size);
      if (!d->haveFrame && d->refreshTimer) {
        timeKillEvent(d->refreshTimer);  // frames come from now on: the direct memory is not shown
        d->refreshTimer = 0;
      }
      d->haveFrame = true;
      DrawDisplayDib(d);
      return TRUE;
    }
    default: return FALSE;
  }
}

// Input that the window's owner (the caller of the library) receives instead of the window.
bool IsOwnersInput(UINT message) {
  // Relies on consecutive message numbers: the first range takes in key-up, character and system
  // key messages, the second the left and right buttons but not the middle button or the wheel.
  return (message >= WM_KEYDOWN && message <= WM_SYSCHAR) || (message >= WM_MOUSEMOVE && message <= WM_RBUTTONUP) ||
         message == WM_CLOSE;
}

LRESULT CALLBACK DisplayDibWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DisplayDib* d = FindDisplay(window);
  if (IsOwnersInput(message)) {
    // Sent, not posted, so the owner's result is returned. Without an owner the message goes on to
    // the default handling, where WM_CLOSE destroys the window.
    if (HWND owner = GetWindow(window, GW_OWNER)) return SendMessageA(owner, message, wParam, lParam);
  }
  switch (message) {
    case WM_CREATE:
      for (DisplayDib*& slot : displays) {
        if (slot) continue;
        slot = new DisplayDib;
        slot->window = window;
        for (int i = 0; i < 256; ++i) {  // until a palette comes: the system's colours
          const PALETTEENTRY& c = DesktopScreen()->systemPalette[i];
          slot->pixelOf[i] = DesktopPixelFromColour(RGB(c.peRed, c.peGreen, c.peBlue));
        }
        slot->black = DesktopPixelFromColour(RGB(0, 0, 0));
        return 0;
      }
      // With all four slots taken, this makes the creation of the window fail.
      return -1;
    case WM_COPYDATA: return d ? CopyData(d, reinterpret_cast<const COPYDATASTRUCT*>(lParam)) : FALSE;
    case DISPDIB_END:
      if (d) EndDisplay(d);
      return 0;
    case kRefreshMessage:
      if (d) {
        // A refresh still queued after DISPDIB_END does no harm, as DrawDisplayDib returns when
        // begun is false.
        if (!d->haveFrame && DisplayDibDirectChanged(d)) DrawDisplayDib(d);
        // Cleared after the draw: ticks during a slow draw post nothing, so refreshes can
        // never keep the queue from emptying.
        d->refreshPending = false;
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint validates the window, without which WM_PAINT would keep coming; the drawing
      // itself goes to screen memory and not through paint.
      BeginPaint(window, &paint);
      if (d) DrawDisplayDib(d);
      EndPaint(window, &paint);
      return 0;
    }
    // Claims the background is erased, so no fill flashes between two pictures.
    case WM_ERASEBKGND: return 1;
    case WM_DESTROY:
      for (DisplayDib*& slot : displays) {
        // The test of d matters: when it is null, every empty slot would compare equal to it.
        if (slot != d || !d) continue;
        EndDisplay(d);
        FreeAligned(d->columns);
        delete d;
        slot = nullptr;
      }
      return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

BOOL WINAPI DispDibDllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  WNDCLASSA existing;
  // A class that is already registered counts as success, since registering it again would fail.
  if (GetClassInfoA(module, DISPDIB_CLASS, &existing)) return TRUE;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DisplayDibWindowProc;
  wc.hInstance = module;
  wc.lpszClassName = DISPDIB_CLASS;
  return RegisterClassA(&wc) != 0;
}

BYTE* DisplayDibDirectMemory() {
  // Allocated and zeroed on the first call, then shared by all displays and not freed. A failed
  // allocation is remembered too, so later calls keep returning null.
  static BYTE* memory = [] {
    auto* block = static_cast<BYTE*>(AllocAligned(kDirectBytes));
    if (block) std::memset(block, 0, kDirectBytes);
    return block;
  }();
  return memory;
}
