// MessageBoxA through SDL, or on standard error when headless.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win32/sdl/sdl_message_box.h"
#include "platform/win32/win32_message_box.h"

namespace {

// Shows a text with an icon chosen from the type bits, or writes it to standard error when the
// environment asks for a headless desktop or ShowSdlMessageBox returns false. The caller gets IDOK
// on either path, whatever buttons type asks for.
bool HeadlessRequested() {
  const char* desktop = std::getenv("VEXO_DESKTOP");
  return desktop && !std::strcmp(desktop, "headless");
}

}  // namespace

int WINAPI MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  if (!text) text = "";
  if (!caption) caption = "Error";
  if (!HeadlessRequested()) {
    const BoxIcon icon = (type & 0xF0u) == MB_ICONHAND          ? BoxIcon::Error
                         : (type & 0xF0u) == MB_ICONEXCLAMATION ? BoxIcon::Warning
                                                                : BoxIcon::Information;
    if (ShowSdlMessageBox(icon, caption, text)) return IDOK;
  }
  std::fprintf(stderr, "[%s] %s\n", caption, text);
  std::fflush(stderr);
  return IDOK;
}
