// WinMain: the front-end switch and greeting, playback of the line, then the banner.
#include "app/win_main.h"

#include <string>

#include "app/app_state.h"
#include "app/front_end_link.h"
#include "app/message_pump.h"
#include "app/player_settings.h"
#include "app/run_playback.h"
#include "audio/default_driver.h"
#include "platform/win32/win32_user.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  RegisterDefaultSoundDriver();
  playerSettings.classCursor = LoadCursorA(nullptr, IDC_ARROW);
  appInstance = instance;
  std::string line = commandLine ? commandLine : "";
  TakeFrontEndSwitch(line);
  GreetFrontEnd();
  PumpMessages();
  RunPlayback(line.c_str());
  SendBanner();
  return 0;
}
