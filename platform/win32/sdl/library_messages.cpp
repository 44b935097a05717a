// Routing the messages of SDL, ALSA and Wayland: dropped, or printed with VEXO_DEBUG=1.
#include "platform/win32/sdl/library_messages.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Read by the three handlers, and set before they are installed.
bool gShow = false;

// ALSA's snd_lib_error_handler_t, snd_lib_error_set_handler and snd_strerror.
using AlsaHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
using AlsaSetHandler = int (*)(AlsaHandler);
using AlsaStrerror = const char* (*)(int);
AlsaStrerror gAlsaStrerror = nullptr;

// Wayland's wl_log_func_t and wl_log_set_handler_client.
using WaylandHandler = void (*)(const char* format, va_list arguments);
using WaylandSetHandler = void (*)(WaylandHandler);

void PrintLine(const char* library, const char* text) {
  // Trailing line ends come off because the format adds its own; a message ending in "\n" would
  // otherwise leave an empty line.
  size_t n = std::strlen(text);
  while (n && (text[n - 1] == '\n' || text[n - 1] == '\r')) --n;
  std::fprintf(stderr, "vexo: %s: %.*s\n", library, static_cast<int>(n), text);
}

void SDLCALL SdlLog(void*, int, SDL_LogPriority, const char* message) {
  if (gShow) PrintLine("SDL", message);
}

void AlsaMessage(const char* file, int line, const char* function, int error, const char* format, ...) {
  if (!gShow) return;
  char text[512];
  int n = std::snprintf(text, sizeof text, "%s:%d:(%s) ", file ? file : "?", line, function ? function : "?");
  // snprintf returns the length it wanted, which may exceed the buffer. Starting again at 0 then
  // drops the prefix and keeps text + n and the remaining size within the 512 bytes.
  if (n < 0 || n >= static_cast<int>(sizeof text)) n = 0;
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text + n, sizeof text - n, format, arguments);
  va_end(arguments);
  // The error's description goes after the message, cut off where the buffer ends.
  if (error && gAlsaStrerror) {
    const size_t used = std::strlen(text);
    std::snprintf(text + used, sizeof text - used, ": %s", gAlsaStrerror(error));
  }
  PrintLine("ALSA", text);
}

void WaylandMessage(const char* format, va_list arguments) {
  if (!gShow) return;
  char text[512];
  std::vsnprintf(text, sizeof text, format, arguments);
  PrintLine("Wayland", text);
}

// The library's entry point; the library stays loaded, shared with SDL's own loading of it.
void* Entry(const char* library, const char* name) {
  // The handle is not closed, since the library must stay loaded while it holds our handler. A
  // library or symbol that is not found gives null, and the caller skips that route.
  void* handle = dlopen(library, RTLD_LAZY | RTLD_LOCAL);
  return handle ? dlsym(handle, name) : nullptr;
}

}  // namespace

void RouteLibraryMessages() {
  static bool routed = false;
  if (routed) return;
  routed = true;
  const char* debug = std::getenv("VEXO_DEBUG");
  // Only the exact value "1" turns printing on; unset or anything else drops the messages.
  gShow = debug && !std::strcmp(debug, "1");
  SDL_LogSetOutputFunction(SdlLog, nullptr);
  if (auto set = reinterpret_cast<AlsaSetHandler>(Entry("libasound.so.2", "snd_lib_error_set_handler"))) {
    // Fetched before the handler is installed, so that the first ALSA message can already use it.
    gAlsaStrerror = reinterpret_cast<AlsaStrerror>(Entry("libasound.so.2", "snd_strerror"));
    set(AlsaMessage);
  }
  if (auto set = reinterpret_cast<WaylandSetHandler>(Entry("libwayland-client.so.0", "wl_log_set_handler_client")))
    set(WaylandMessage);
}
