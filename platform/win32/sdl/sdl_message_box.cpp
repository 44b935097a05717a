// A simple message box of SDL, for MessageBoxA on a desktop with a screen.
#include "platform/win32/sdl/sdl_message_box.h"

#include <SDL.h>

#include "platform/win32/sdl/box_signals.h"
#include "platform/win32/sdl/library_messages.h"
#include "platform/win32/user/message_text.h"

bool ShowSdlMessageBox(BoxIcon icon, const char* caption, const char* text) {
  const Uint32 flags = icon == BoxIcon::Error     ? SDL_MESSAGEBOX_ERROR
                       : icon == BoxIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                                  : SDL_MESSAGEBOX_INFORMATION;
  RouteLibraryMessages();
  const BoxSignalGuard endOnSignals;
  return SDL_ShowSimpleMessageBox(flags, caption, LayOutMessageText(text).c_str(), nullptr) == 0;
}
