// The sdl presenter: one SDL window per shown top-level window, showing its client area
// of the virtual screen (scaled when the SDL window has another size); a window covering
// the whole screen becomes a full-screen SDL window. SDL events become desktop input.
#include <SDL.h>

#include <cstring>

#include "platform/win32/user/cursor.h"
#include "platform/win32/desktop/desktop_state.h"
#include "platform/win32/desktop/input_events.h"
#include "platform/win32/desktop/presenter.h"
#include "platform/win32/desktop/screen_convert.h"
#include "platform/win32/sdl/sdl_keys.h"
#include "platform/win32/sdl/sdl_quit.h"

namespace {

struct View {
  uint32_t serial;  // the window's serial; 0: unused
  HWND handle;
  SDL_Window* window;
  uint32_t id;
  RECT client;  // client area on the virtual screen when last shown
  bool shown;
  bool fullScreen;
  bool needsFull;  // everything must be drawn again
  char title[256];
};

View gViews[kMaxWindows];
SDL_Surface* gScratch = nullptr;  // client-sized picture for scaled views

View* ViewOfId(uint32_t id) {
  for (View& v : gViews)
    if (v.window && v.id == id) return &v;
  return nullptr;
}

void CloseView(View* v) {
  if (v->window) SDL_DestroyWindow(v->window);
  *v = View{};
}

void OpenView(View* v, const Window* w, const RECT& client, bool fullScreen) {
  Uint32 flags = SDL_WINDOW_SHOWN;
  if (fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if ((w->style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS;
  if (w->exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  const int width = client.right - client.left, height = client.bottom - client.top;
  v->window = SDL_CreateWindow(w->text, client.left, client.top, width, height, flags);
  if (!v->window) return;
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
    if (w.minimised) {
      if (!(SDL_GetWindowFlags(v.window) & SDL_WINDOW_MINIMIZED)) SDL_MinimizeWindow(v.window);
      continue;
    }
    if (!wanted) {
      if (v.shown) SDL_HideWindow(v.window);
      v.shown = false;
      continue;
    }
    if (SDL_GetWindowFlags(v.window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(v.window);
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
    if (!fullScreen && (client.left != v.client.left || client.top != v.client.top ||
                        client.right - client.left != v.client.right - v.client.left ||
                        client.bottom - client.top != v.client.bottom - v.client.top)) {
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

void Draw(View* v, const RectList* changed) {
  SDL_Surface* surface = SDL_GetWindowSurface(v->window);
  if (!surface) return;
  const VirtualScreen& s = TheDesktop().screen;
  const RECT client = v->client;
  const int width = client.right - client.left, height = client.bottom - client.top;
  const bool direct = surface->w == width && surface->h == height && Is32BitSurface(surface);
  RectList parts;
  RectListClear(&parts);
  if (v->needsFull) {
    RectListAdd(&parts, client);
  } else {
    for (int i = 0; i < changed->count; ++i) RectListAdd(&parts, RectIntersect(changed->rects[i], client));
  }
  if (!parts.count) return;
  v->needsFull = false;
  if (direct) {
    SDL_Rect rects[kRectListMax];
    SDL_LockSurface(surface);
    for (int i = 0; i < parts.count; ++i) {
      const RECT& r = parts.rects[i];
      for (LONG y = r.top; y < r.bottom; ++y) {
        uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                    (y - client.top) * surface->pitch) +
                        (r.left - client.left);
        ScreenRowToXrgb(s, r.left, y, r.right - r.left, out);
      }
      rects[i] = SDL_Rect{r.left - client.left, r.top - client.top, r.right - r.left, r.bottom - r.top};
    }
    SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurfaceRects(v->window, rects, parts.count);
    return;
  }
  // Another size or format: the whole client area, converted and scaled by SDL.
  if (!gScratch || gScratch->w < width || gScratch->h < height) {
    if (gScratch) SDL_FreeSurface(gScratch);
    gScratch = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XRGB8888);
    if (!gScratch) return;
  }
  SDL_LockSurface(gScratch);
  for (int y = 0; y < height; ++y)
    ScreenRowToXrgb(s, client.left, client.top + y, width,
                    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(gScratch->pixels) + y * gScratch->pitch));
  SDL_UnlockSurface(gScratch);
  SDL_Rect from{0, 0, width, height};
  SDL_BlitScaled(gScratch, &from, surface, nullptr);
  SDL_UpdateWindowSurface(v->window);
}

void Present(const RectList* changed) {
  Sync();
  for (View& v : gViews)
    if (v.window && v.shown && !(SDL_GetWindowFlags(v.window) & SDL_WINDOW_MINIMIZED)) Draw(&v, changed);
  SDL_ShowCursor(CursorHardwareVisible() ? SDL_ENABLE : SDL_DISABLE);
}

// A position in an SDL window on the virtual screen.
void ToScreen(const View* v, int x, int y, LONG* sx, LONG* sy) {
  int w = 1, h = 1;
  SDL_GetWindowSize(v->window, &w, &h);
  const int cw = v->client.right - v->client.left, ch = v->client.bottom - v->client.top;
  *sx = v->client.left + (w > 0 ? static_cast<LONG>(static_cast<int64_t>(x) * cw / w) : x);
  *sy = v->client.top + (h > 0 ? static_cast<LONG>(static_cast<int64_t>(y) * ch / h) : y);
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
    case SDL_WINDOWEVENT_FOCUS_LOST:
      *focusLost = true;
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      if (!IsIconic(v->handle)) InputSystemCommand(v->handle, SC_MINIMIZE);
      break;
    case SDL_WINDOWEVENT_RESTORED:
      if (IsIconic(v->handle)) InputSystemCommand(v->handle, SC_RESTORE);
      v->needsFull = true;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // Shown again from the screen memory at the next present; nothing changed there.
      v->needsFull = true;
      ++TheDesktop().layoutSerial;
      break;
    default:
      break;
  }
}

void PollEvents() {
  SDL_Event e;
  bool focusLost = false, focusGained = false;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_WINDOWEVENT:
        WindowEvent(e.window, &focusLost, &focusGained);
        break;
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
      case SDL_QUIT:
        TakeSdlQuit();
        break;
      default:
        break;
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
