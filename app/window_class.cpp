// The player's window class and its icon.
#include <cstring>

#include "app/app_state.h"
#include "app/player_settings.h"
#include "app/player_window.h"
#include "app/player_window_setup.h"

HICON windowIcon = nullptr;
bool classRegistered = false;
char windowClassName[10] = "KOBDW0000";

// Turns the low 16 bits of the instance handle into four letters, highest nibble first, A for 0 up
// to P for 15: 0x1A2F gives KOBDWBKCP. The ten copied bytes include the terminator, which the loop
// leaves alone.
void MakeWindowClassName(HINSTANCE instance, char name[10]) {
  std::memcpy(name, "KOBDW0000", 10);
  const uintptr_t bits = reinterpret_cast<uintptr_t>(instance);
  for (int i = 0; i < 4; ++i) name[5 + i] = static_cast<char>('A' + ((bits >> (12 - 4 * i)) & 0xF));
}

void LoadWindowIcon() {
  if (!windowIcon) windowIcon = LoadIconA(appInstance, MAKEINTRESOURCEA(101));
}

// The class takes windowIcon as it is now, so LoadWindowIcon must run first. A failed registration
// leaves the flag false, and a later call tries again.
bool RegisterPlayerClass() {
  if (classRegistered) return true;
  MakeWindowClassName(appInstance, windowClassName);
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS;  // a double click toggles the desktop full screen
  wc.lpfnWndProc = PlayerWindowProc;
  wc.hInstance = appInstance;
  wc.hIcon = windowIcon;
  wc.hCursor = playerSettings.classCursor;
  wc.lpszClassName = windowClassName;
  classRegistered = RegisterClassA(&wc) != 0;
  return classRegistered;
}

void DestroyWindowIcon() {
  if (windowIcon) DestroyIcon(windowIcon);
  windowIcon = nullptr;
}

void UnregisterPlayerClass() {
  if (classRegistered) UnregisterClassA(windowClassName, appInstance);
  classRegistered = false;
}
