// The sdl presenter: one SDL window per shown top-level window, showing its client area
// of the virtual screen scaled by whole numbers, centred with black borders; a window
// covering the whole screen becomes a full-screen SDL window. Application windows (those
// with a system menu) open where the virtual screen has them, at a comfortable scale, and
// the user can move and resize them; the window on the virtual screen keeps its size and
// place. SDL events become desktop input.
#include <SDL.h>

#include <cstring>
#include <vector>

#include "platform/win32/user/cursor.h"
#include "platform/win32/desktop/desktop_state.h"
#include "platform/win32/desktop/input_events.h"
#include "platform/win32/desktop/presenter.h"
#include "platform/win32/desktop/screen_convert.h"
#include "platform/win32/sdl/library_messages.h"
#include "platform/win32/sdl/sdl_keys.h"
#include "platform/win32/sdl/sdl_quit.h"
#include "platform/win32/sdl/view_scale.h"

namespace {

struct View {
  uint32_t serial;  // the window's serial; 0: unused
  HWND handle;
  SDL_Window* window;
  uint32_t id;
  RECT client;  // client area on the virtual screen when last shown
  bool shown;
  bool fullScreen;
  bool needsFull;    // everything must be drawn again
  bool application;  // has a system menu: scaled, resizable
  bool minimised;    // the window's state when last followed: the real window follows its changes only
  char title[256];
};

View gViews[kMaxWindows];
SDL_Surface* gScratch = nullptr;  // client-sized picture for shrunk views or other formats
std::vector<uint32_t> gRow;       // one converted row of the screen

View* ViewOfId(uint32_t id) {
  for (View& v : gViews)
    if (v.window && v.id == id) return &v;
  return nullptr;
}

void CloseView(View* v) {
  if (v->window) SDL_DestroyWindow(v->window);
  *v = View{};
}

// The SDL window size of an application window's client area.
void ApplicationSize(const RECT& client, int* width, int* height) {
  *width = client.right - client.left;
  *height = client.bottom - client.top;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
  const int32_t scale = OpeningScale(*width, *height, usable.w, usable.h);
  *width *= scale;
  *height *= scale;
}

// Where an application window with a real client area of that size opens (see
// OpeningPosition).
void ApplicationPosition(const Window* w, const RECT& client, int width, int height, int* x, int* y) {
  *x = *y = SDL_WINDOWPOS_CENTERED;
  SDL_Rect desktop, usable;
  if (SDL_GetDisplayBounds(0, &desktop) != 0 || SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
  const VirtualScreen& s = TheDesktop().screen;
  const RECT& outer = w->rect;
  int32_t rx, ry;
  OpeningPosition(ScreenArea{outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top},
                  ScreenArea{client.left, client.top, client.right - client.left, client.bottom - client.top},
                  s.width,
                  s.height,
                  ScreenArea{desktop.x, desktop.y, desktop.w, desktop.h},
                  ScreenArea{usable.x, usable.y, usable.w, usable.h},
                  width,
                  height,
                  &rx,
                  &ry);
  *x = rx;
  *y = ry;
}

void OpenView(View* v, const Window* w, const RECT& client, bool fullScreen) {
  const bool application = (w->style & WS_SYSMENU) != 0;
  Uint32 flags = SDL_WINDOW_SHOWN;
  if (fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if ((w->style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS;
  if (w->exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  if (application) flags |= SDL_WINDOW_RESIZABLE;
  int width = client.right - client.left, height = client.bottom - client.top;
  int x = client.left, y = client.top;
  if (application) {
    ApplicationSize(client, &width, &height);
    ApplicationPosition(w, client, width, height, &x, &y);
  }
  v->window = SDL_CreateWindow(w->text, x, y, width, height, flags);
  if (!v->window) return;
  if (application) SDL_SetWindowMinimumSize(v->window, client.right - client.left, client.bottom - client.top);
  v->application = application;
  v->serial = w->serial;
  v->handle = w->handle;
  v->id = SDL_GetWindowID(v->window);
  v->client = client;
  v->shown = true;
  v->fullScreen = fullScreen;
  v->needsFull = true;
  std::strncpy(v->title, w->text, sizeof v->title - 1);
}

// Follows the windows of the desktop: creates, places, hides and closes SDL windows.
void Sync() {
  Desktop& d = TheDesktop();
  for (int slot = 0; slot < kMaxWindows; ++slot) {
    const Window& w = d.windows[slot];
    View& v = gViews[slot];
    if (v.serial && v.serial != w.serial) CloseView(&v);
    if (!w.serial) continue;
    const RECT client = RectIntersect(ClientRectOnScreen(&w), RECT{0, 0, d.screen.width, d.screen.height});
    const bool wanted = IsShown(&w) && !RectIsEmpty(client);
    const bool fullScreen = DesktopIsFullScreenWindow(w.handle);
    if (!v.window) {
      if (wanted) OpenView(&v, &w, client, fullScreen);
      continue;
    }
    // The program minimising or restoring its window moves the real one; the user doing
    // it to the real one is a system command on its way to the program (WindowEvent), not
    // to be undone meanwhile.
    const bool realMinimised = (SDL_GetWindowFlags(v.window) & SDL_WINDOW_MINIMIZED) != 0;
    if (w.minimised != v.minimised) {
      v.minimised = w.minimised;
      if (w.minimised && !realMinimised) SDL_MinimizeWindow(v.window);
      if (!w.minimised && realMinimised) SDL_RestoreWindow(v.window);
      v.needsFull = true;
    }
    if (w.minimised) continue;
    if (!wanted) {
      if (v.shown) SDL_HideWindow(v.window);
      v.shown = false;
      continue;
    }
    if (!v.shown) {
      SDL_ShowWindow(v.window);
      v.shown = true;
      v.needsFull = true;
    }
    if (fullScreen != v.fullScreen) {
      SDL_SetWindowFullscreen(v.window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
      v.fullScreen = fullScreen;
      v.needsFull = true;
    }
    const bool resized = client.right - client.left != v.client.right - v.client.left ||
                         client.bottom - client.top != v.client.bottom - v.client.top;
    if (!fullScreen && v.application && resized) {
      // A new client size: the comfortable size again, unless the user maximised it.
      SDL_SetWindowMinimumSize(v.window, client.right - client.left, client.bottom - client.top);
      if (!(SDL_GetWindowFlags(v.window) & SDL_WINDOW_MAXIMIZED)) {
        int width, height;
        ApplicationSize(client, &width, &height);
        SDL_SetWindowSize(v.window, width, height);
      }
      v.needsFull = true;
    } else if (!fullScreen && !v.application &&
               (resized || client.left != v.client.left || client.top != v.client.top)) {
      SDL_SetWindowSize(v.window, client.right - client.left, client.bottom - client.top);
      SDL_SetWindowPosition(v.window, client.left, client.top);
      v.needsFull = true;
    }
    v.client = client;
    if (std::strncmp(v.title, w.text, sizeof v.title - 1)) {
      std::strncpy(v.title, w.text, sizeof v.title - 1);
      SDL_SetWindowTitle(v.window, v.title);
    }
  }
}

bool Is32BitSurface(const SDL_Surface* s) {
  return s->format->BytesPerPixel == 4 && s->format->Rmask == 0xFF0000u && s->format->Gmask == 0xFF00u &&
         s->format->Bmask == 0xFFu;
}

// Shows the changed parts of the client area, each pixel as a square of scale x scale;
// `whole`: the whole window is presented, its borders with it.
void DrawScaled(View* v, SDL_Surface* surface, const ViewPlacement& p, const RectList& parts, bool whole) {
  const VirtualScreen& s = TheDesktop().screen;
  const RECT client = v->client;
  const int32_t k = p.scale;
  SDL_Rect rects[kRectListMax];
  SDL_LockSurface(surface);
  for (int i = 0; i < parts.count; ++i) {
    const RECT& r = parts.rects[i];
    const int32_t width = r.right - r.left;
    if (gRow.size() < static_cast<size_t>(width)) gRow.resize(static_cast<size_t>(s.width));
    for (LONG y = r.top; y < r.bottom; ++y) {
      ScreenRowToXrgb(s, r.left, y, width, gRow.data());
      uint8_t* first = static_cast<uint8_t*>(surface->pixels) + (p.y + (y - client.top) * k) * surface->pitch +
                       (p.x + (r.left - client.left) * k) * 4;
      ScaleRow(gRow.data(), width, k, reinterpret_cast<uint32_t*>(first));
      for (int32_t j = 1; j < k; ++j)
        std::memcpy(first + j * surface->pitch, first, static_cast<size_t>(width) * k * 4);
    }
    rects[i] =
        SDL_Rect{p.x + (r.left - client.left) * k, p.y + (r.top - client.top) * k, width * k, (r.bottom - r.top) * k};
  }
  SDL_UnlockSurface(surface);
  if (whole)
    SDL_UpdateWindowSurface(v->window);
  else
    SDL_UpdateWindowSurfaceRects(v->window, rects, parts.count);
}

// A window too small for the client area, or a surface of another format: the whole
// client area, converted and scaled by SDL.
void DrawThroughScratch(View* v, SDL_Surface* surface, const ViewPlacement& p) {
  const VirtualScreen& s = TheDesktop().screen;
  const RECT client = v->client;
  const int width = client.right - client.left, height = client.bottom - client.top;
  if (!gScratch || gScratch->w < width || gScratch->h < height) {
    if (gScratch) SDL_FreeSurface(gScratch);
    gScratch = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XRGB8888);
    if (!gScratch) return;
  }
  SDL_LockSurface(gScratch);
  for (int y = 0; y < height; ++y)
    ScreenRowToXrgb(s,
                    client.left,
                    client.top + y,
                    width,
                    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(gScratch->pixels) + y * gScratch->pitch));
  SDL_UnlockSurface(gScratch);
  SDL_Rect from{0, 0, width, height}, to{p.x, p.y, p.width, p.height};
  SDL_BlitScaled(gScratch, &from, surface, &to);
  SDL_UpdateWindowSurface(v->window);
}

void Draw(View* v, const RectList* changed) {
  SDL_Surface* surface = SDL_GetWindowSurface(v->window);
  if (!surface) return;
  const RECT client = v->client;
  const ViewPlacement p = PlaceClient(client.right - client.left, client.bottom - client.top, surface->w, surface->h);
  RectList parts;
  RectListClear(&parts);
  if (v->needsFull) {
    RectListAdd(&parts, client);
  } else {
    for (int i = 0; i < changed->count; ++i) RectListAdd(&parts, RectIntersect(changed->rects[i], client));
  }
  if (!parts.count) return;
  const bool whole = v->needsFull;
  if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));  // the borders
  v->needsFull = false;
  if (p.scale >= 1 && Is32BitSurface(surface))
    DrawScaled(v, surface, p, parts, whole);
  else
    DrawThroughScratch(v, surface, p);
}

void Present(const RectList* changed) {
  Sync();
  for (View& v : gViews)
    if (v.window && v.shown && !(SDL_GetWindowFlags(v.window) & SDL_WINDOW_MINIMIZED)) Draw(&v, changed);
  SDL_ShowCursor(CursorHardwareVisible() ? SDL_ENABLE : SDL_DISABLE);
}

// A position in an SDL window on the virtual screen (in the client area).
void ToScreen(const View* v, int x, int y, LONG* sx, LONG* sy) {
  int w = 1, h = 1;
  SDL_GetWindowSize(v->window, &w, &h);
  const int cw = v->client.right - v->client.left, ch = v->client.bottom - v->client.top;
  int32_t cx = 0, cy = 0;
  WindowToClient(PlaceClient(cw, ch, w, h), cw, ch, x, y, &cx, &cy);
  *sx = v->client.left + cx;
  *sy = v->client.top + cy;
}

void WindowEvent(const SDL_WindowEvent& e, bool* focusLost, bool* focusGained) {
  View* v = ViewOfId(e.windowID);
  if (!v || !FindWindowRecord(v->handle)) return;
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE: {
      // A window without a system menu (a full-screen popup) has no close button of its
      // own: the request goes to the window that owns it.
      HWND target = v->handle;
      for (const Window* w = FindWindowRecord(target); w && !(w->style & WS_SYSMENU) && FindWindowRecord(w->owner);
           w = FindWindowRecord(target))
        target = w->owner;
      InputSystemCommand(target, SC_CLOSE);
      break;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      *focusGained = true;
      if (TheDesktop().active != v->handle || !TheDesktop().appActive) InputFocus(true, v->handle);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST: *focusLost = true; break;
    case SDL_WINDOWEVENT_MINIMIZED:
      if (!IsIconic(v->handle)) InputSystemCommand(v->handle, SC_MINIMIZE);
      break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
      // Window managers restore by mapping, by changing the state, or both.
      if (IsIconic(v->handle) && !(SDL_GetWindowFlags(v->window) & SDL_WINDOW_MINIMIZED))
        InputSystemCommand(v->handle, SC_RESTORE);
      v->needsFull = true;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // Shown again from the screen memory at the next present; nothing changed there.
      v->needsFull = true;
      ++TheDesktop().layoutSerial;
      break;
    default: break;
  }
}

void PollEvents() {
  SDL_Event e;
  bool focusLost = false, focusGained = false;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_WINDOWEVENT: WindowEvent(e.window, &focusLost, &focusGained); break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (const uint32_t vk = VirtualKeyOfSdl(e.key.keysym.sym)) InputKey(vk, e.type == SDL_KEYDOWN);
        break;
      case SDL_MOUSEMOTION:
        if (const View* v = ViewOfId(e.motion.windowID)) {
          LONG x, y;
          ToScreen(v, e.motion.x, e.motion.y, &x, &y);
          InputMouseMove(x, y);
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (const View* v = ViewOfId(e.button.windowID)) {
          if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT) break;
          LONG x, y;
          ToScreen(v, e.button.x, e.button.y, &x, &y);
          InputMouseButton(x, y, e.button.button == SDL_BUTTON_RIGHT, e.type == SDL_MOUSEBUTTONDOWN);
        }
        break;
      case SDL_QUIT: TakeSdlQuit(); break;
      default: break;
    }
  }
  if (focusLost && !focusGained && !SDL_GetKeyboardFocus()) InputFocus(false, nullptr);
}

const Presenter kSdl{"sdl", PollEvents, Present};

}  // namespace

const Presenter* OpenSdlPresenter() {
  // Window surfaces go straight to the display (X11 shared memory), not through a
  // renderer's texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Closing the last window is the window's own close request, never a quit.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  RouteLibraryMessages();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  const char* driver = SDL_GetCurrentVideoDriver();
  SDL_DisplayMode mode;
  if (!driver || !std::strcmp(driver, "dummy") || !std::strcmp(driver, "offscreen") ||
      SDL_GetDesktopDisplayMode(0, &mode) != 0) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_StopTextInput();
  return &kSdl;
}

void PresenterDefaultScreen(int32_t* width, int32_t* height) {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return;
  if (mode.w >= 160 && mode.h >= 100) {
    *width = mode.w;
    *height = mode.h;
  }
}
