// Opening the player window for a video: its class and icon, mode request, stretch sizes,
// reuse, creation, display buffer and placement.
#include <cstring>

#include "app/player_state.h"
#include "app/player_window.h"

// Opens or reuses the one player window and the display buffer that videos are drawn through.
// OpenPlayerWindow first turns the stretch settings into pixels, then either keeps the present
// window, replacing its buffer if the video does not fit, or builds everything from the icon
// onward. On the building path the order matters: the class takes the icon, the window takes the
// class, and the frame is measured before the window is moved. The window, buffer and icon are
// globals that playback's shutdown also releases, so null marks each as absent.
DisplayBuffer* playerDisplay = nullptr;
HICON windowIcon = nullptr;
char windowClassName[10] = "KOBDW0000";
int32_t clientLeft = 0, clientTop = 0;

// Writes letters A to P for the low 16 bits of the handle over the four zeros, highest digit
// first: low bits 0x12AF give "KOBDWBCKP". The buffer must hold ten bytes, the last being the NUL.
void MakeWindowClassName(HINSTANCE instance, char name[10]) {
  std::memcpy(name, "KOBDW0000", 10);
  const uintptr_t bits = reinterpret_cast<uintptr_t>(instance);
  for (int i = 0; i < 4; ++i) name[5 + i] = static_cast<char>('A' + ((bits >> (12 - 4 * i)) & 0xF));
}

// Turns the window flags into OpenDisplay's request: a base number from 0 to 5, plus one addend
// for each option set. Type 23 alone depends on a second flag, giving 2 with double buffering and
// 3 without; an unlisted type gives 0.
uint32_t DisplayModeRequest(uint32_t flags) {
  uint32_t request;
  switch (flags & WINDOW_VIDEO_TYPE) {
    case 25: request = 5; break;
    case 24: request = 4; break;
    case 23: request = (flags & WINDOW_DOUBLE_BUFFER) ? 2 : 3; break;
    case 22: request = 1; break;
    default: request = 0; break;
  }
  if (flags & WINDOW_NO_DIRECTDRAW) request += DISPLAY_NO_DIRECTDRAW;
  if (flags & WINDOW_SMOOTHING) request += DISPLAY_SMOOTHING;
  if (flags & WINDOW_INTERLACED) request += DISPLAY_INTERLACED;
  return request;
}

namespace {

constexpr int kCreateWidth = 320, kCreateHeight = 240;

bool classRegistered = false;
// Window size minus client size for the chosen style.
int32_t frameExtraWidth = 0, frameExtraHeight = 0;

// Loads icon 101 unless it is loaded.
void LoadWindowIcon() {
  if (!windowIcon) windowIcon = LoadIconA(appInstance, MAKEINTRESOURCEA(101));
}

// Registers the player's class unless it is registered; false when registration fails.
bool RegisterPlayerClass() {
  if (classRegistered) return true;
  MakeWindowClassName(appInstance, windowClassName);
  WNDCLASSA wc{};
  wc.style = 0;
  wc.lpfnWndProc = PlayerWindowProc;
  wc.hInstance = appInstance;
  wc.hIcon = windowIcon;
  wc.hCursor = playerSettings.classCursor;
  wc.lpszClassName = windowClassName;
  classRegistered = RegisterClassA(&wc) != 0;
  return classRegistered;
}

// -1: the screen's size; below -1: that many times the video's size. Kept in the settings.
void ResolveStretch(int32_t* stretch, int metric, uint32_t videoSize) {
  // Zero and positive sizes pass unchanged. A setting of -3 with a 320-wide video becomes 960, and
  // as that is stored, the next video finds 960 and is not multiplied again.
  if (*stretch == -1)
    *stretch = GetSystemMetrics(metric);
  else if (*stretch < -1)
    *stretch = static_cast<int32_t>(static_cast<uint32_t>(-*stretch) * videoSize);
}

// Creates the window hidden at the screen's corner with a provisional size, which MeasureFrame
// relies on. WS_CAPTION already contains WS_BORDER, so the thin border flag matters only when the
// caption is turned off.
HWND CreatePlayerWindow(uint32_t flags) {
  DWORD exStyle = 0;
  if (!(flags & WINDOW_NO_DIALOG_FRAME)) exStyle |= WS_EX_DLGMODALFRAME;
  if (flags & WINDOW_TOPMOST) exStyle |= WS_EX_TOPMOST;
  DWORD style = WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX;
  if (flags & WINDOW_THIN_BORDER) style |= WS_BORDER;
  if (!(flags & WINDOW_NO_CAPTION)) style |= WS_CAPTION;
  clientLeft = 0;
  return CreateWindowExA(exStyle,
                         windowClassName,
                         captionText.c_str(),
                         style,
                         0,
                         0,
                         kCreateWidth,
                         kCreateHeight,
                         frontEndWindow,
                         nullptr,
                         appInstance,
                         nullptr);
}

void SetUpSystemMenu(HWND window) {
  // FALSE asks for this window's own copy of the menu, so the changes do not touch other windows.
  // Items are addressed by position, counted from 0.
  HMENU menu = GetSystemMenu(window, FALSE);
  EnableMenuItem(menu, 0, MF_BYPOSITION | MF_GRAYED);
  EnableMenuItem(menu, 2, MF_BYPOSITION | MF_GRAYED);
  EnableMenuItem(menu, 4, MF_BYPOSITION | MF_GRAYED);
  EnableMenuItem(menu, 1, MF_BYPOSITION | MF_ENABLED);
  EnableMenuItem(menu, 3, MF_BYPOSITION | MF_ENABLED);
}

// Must run while the window still has its creation size and position. Since its outer corner is at
// 0,0, the client origin in screen coordinates equals the frame's left and top thickness. A client
// area of 314 by 214 would give extras of 6 and 26.
void MeasureFrame(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  clientLeft = origin.x;
  clientTop = origin.y;
  frameExtraWidth = kCreateWidth - (client.right - client.left);
  frameExtraHeight = kCreateHeight - (client.bottom - client.top);
}

// Centre of the screen for an extent, as the window's outer edge. A picture larger than the
// screen gives a negative position rather than a far-off one.
int32_t Centred(int screen, uint32_t extent, int32_t frame) {
  // With a 1024-wide screen, a 640-wide picture and a left frame of 3 this gives 189. The casts
  // keep the subtraction signed: 640 - 800 halves to -80 instead of wrapping.
  return (static_cast<int32_t>(screen) - static_cast<int32_t>(extent)) / 2 - frame;
}

// Each axis is decided separately: -1 centres it, while other values are used as the outer
// position. The measured extras are added so that the client area, not the whole window, gets the
// picture's size.
void PlaceWindow(int32_t windowX, int32_t windowY) {
  const DisplayBuffer* d = playerDisplay;
  const int32_t x = windowX != -1 ? windowX : Centred(GetSystemMetrics(SM_CXSCREEN), d->outWidth, clientLeft);
  const int32_t y = windowY != -1 ? windowY : Centred(GetSystemMetrics(SM_CYSCREEN), d->outHeight, clientTop);
  MoveWindow(playerWindow,
             x,
             y,
             static_cast<int>(d->outWidth) + frameExtraWidth,
             static_cast<int>(d->outHeight) + frameExtraHeight,
             TRUE);
  // A region parameter of 1 asks for the whole frame to be repainted.
  SendMessageA(playerWindow, WM_NCPAINT, 1, 0);
}

// Needs playerWindow to exist and the stretch settings to be resolved, as negative sizes would
// become huge in the casts. A failure leaves playerDisplay null.
bool OpenBuffer(uint32_t width, uint32_t height, uint32_t flags) {
  playerDisplay = OpenDisplay(playerWindow,
                              DisplayModeRequest(flags),
                              width,
                              height,
                              static_cast<uint32_t>(playerSettings.stretchWidth),
                              static_cast<uint32_t>(playerSettings.stretchHeight));
  return playerDisplay != nullptr;
}

}  // namespace

bool OpenPlayerWindow(uint32_t width, uint32_t height, int32_t windowX, int32_t windowY, uint32_t windowFlags) {
  ResolveStretch(&playerSettings.stretchWidth, SM_CXSCREEN, width);
  ResolveStretch(&playerSettings.stretchHeight, SM_CYSCREEN, height);

  if (playerWindow) {
    DisplayBuffer* d = playerDisplay;
    // A smaller video plays in the larger buffer: 320x240 fits one of 640x480, and the window is
    // then neither moved nor resized.
    if (d && width <= d->width && height <= d->rows) {
      if (!(windowFlags & WINDOW_KEEP_PICTURE)) ClearDisplay(d);
      UpdateWindow(playerWindow);
      return true;
    }
    if (d) CloseDisplay(d);
    // Cleared at once so that the closed buffer cannot be reached through the global.
    playerDisplay = nullptr;
    if (!OpenBuffer(width, height, windowFlags)) {
      DestroyWindowIcon();
      return false;
    }
    if (!playerDisplay->fullScreen) PlaceWindow(windowX, windowY);
    UpdateWindow(playerWindow);
    return true;
  }

  LoadWindowIcon();
  if (!RegisterPlayerClass()) return false;
  playerWindow = CreatePlayerWindow(windowFlags);
  if (!playerWindow) {
    DestroyWindowIcon();
    return false;
  }
  SetUpSystemMenu(playerWindow);
  MeasureFrame(playerWindow);

  if (!OpenBuffer(width, height, windowFlags)) {
    HWND window = playerWindow;
    // DestroyWindow calls the window procedure before it returns, so the global is cleared first
    // and the procedure no longer finds a player window there.
    playerWindow = nullptr;
    DestroyWindow(window);
    DestroyWindowIcon();
    return false;
  }
  // A full-screen display skips the placing, showing and focusing below.
  if (playerDisplay->fullScreen) return true;
  PlaceWindow(windowX, windowY);
  // Shown only after PlaceWindow, so the provisional size at the corner is never seen.
  ShowWindow(playerWindow, SW_SHOW);
  SetForegroundWindow(playerWindow);
  SetActiveWindow(playerWindow);
  SetFocus(playerWindow);
  return true;
}

void DestroyWindowIcon() {
  if (windowIcon) DestroyIcon(windowIcon);
  windowIcon = nullptr;
}

// Windows refuses to unregister a class that still has windows, so the player window must be
// destroyed first. Clearing the flag lets a later opening register again.
void UnregisterPlayerClass() {
  if (classRegistered) UnregisterClassA(windowClassName, appInstance);
  classRegistered = false;
}
