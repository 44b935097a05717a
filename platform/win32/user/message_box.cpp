// MessageBoxA through SDL, or on standard error when headless.
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win32/sdl/library_messages.h"
#include "platform/win32/user/message_text.h"
#include "platform/win32/win32_message_box.h"

namespace {

bool HeadlessRequested() {
  const char* desktop = std::getenv("VEXO_DESKTOP");
  return desktop && !std::strcmp(desktop, "headless");
}

}  // namespace

int WINAPI MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  if (!text) text = "";
  if (!caption) caption = "Error";
  if (!HeadlessRequested()) {
    const Uint32 flags = (type & 0xF0u) == MB_ICONHAND          ? SDL_MESSAGEBOX_ERROR
                         : (type & 0xF0u) == MB_ICONEXCLAMATION ? SDL_MESSAGEBOX_WARNING
                                                                : SDL_MESSAGEBOX_INFORMATION;
    RouteLibraryMessages();
    if (SDL_ShowSimpleMessageBox(flags, caption, LayOutMessageText(text).c_str(), nullptr) == 0) return IDOK;
  }
  std::fprintf(stderr, "[%s] %s\n", caption, text);
  std::fflush(stderr);
  return IDOK;
}
