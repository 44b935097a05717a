// Dispatching the waiting messages of the player's thread; WM_QUIT ends the window.
#include "app/message_pump.h"

#include "app/app_state.h"
#include "platform/win32/win32_user.h"

void PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      playerWindow = nullptr;
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}
