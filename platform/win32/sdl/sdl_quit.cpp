// Ctrl+C and SIGTERM after SDL opens, turned into the end of the player.
#include "platform/win32/sdl/sdl_quit.h"

#include <SDL.h>

#include <csignal>

#include "platform/win32/desktop/desktop_state.h"

namespace {

bool gAsked = false;

void EndNow() {
  std::signal(SIGINT, SIG_DFL);
  std::raise(SIGINT);
}

}  // namespace

void TakeSdlQuit() {
  if (gAsked) EndNow();
  gAsked = true;
  // From now on the signals end the process at once, even if the program no longer pumps.
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  HWND target = TheDesktop().active;
  if (!FindWindowRecord(target)) target = LastActiveWindow();
  if (!target || !PostToQueue(target, WM_CLOSE, 0, 0, false)) EndNow();  // nobody to ask
}

void PollSdlQuit() {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) == 1) TakeSdlQuit();
}
