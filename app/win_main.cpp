// WinMain and the front-end link: the "/#" switch and greeting, playback of the line, then
// the banner sent to the front end.
#include "app/win_main.h"

#include <cstring>
#include <string>

#include "app/command_line.h"
#include "app/playback.h"
#include "app/player_state.h"
#include "app/version.h"
#include "audio/default_driver.h"
#include "platform/win32/win32_user.h"

namespace {

constexpr UINT kFrontEndHello = WM_USER + 8995;
constexpr LRESULT kFrontEndStandsAside = 8995;
constexpr ULONG_PTR kBannerData = 0x1234;
constexpr char kFrontEndTitle[] = "Vexo for Windows";

// Takes the first "/#" with a number out of line into frontEndWindow (null without one), then
// removes a bare "/#".
void TakeFrontEndSwitch(std::string& line) {
  const int32_t number = FindNumberSwitch(line, '#', 0);
  frontEndWindow = reinterpret_cast<HWND>(static_cast<intptr_t>(number));
  FindFlagSwitch(line, '#');
}

// Before playback: a front end titled "Vexo for Windows..." is sent message 10019; the answer
// 8995 makes the player forget it.
void GreetFrontEnd() {
  if (!frontEndWindow) return;
  char title[32] = {};
  GetWindowTextA(frontEndWindow, title, sizeof title);
  if (std::strncmp(title, kFrontEndTitle, sizeof kFrontEndTitle - 1) != 0) return;
  if (SendMessageA(frontEndWindow, kFrontEndHello, 0, 0) == kFrontEndStandsAside) frontEndWindow = nullptr;
}

// After playback: the banner in a WM_COPYDATA message, when the front end is still a window.
void SendBanner() {
  if (!frontEndWindow || !IsWindow(frontEndWindow)) return;
  char banner[256] = {};
  std::strcpy(banner, kPlayerName);
  std::strcat(banner, " - V");
  std::strcat(banner, kPlayerVersion);
  std::strcat(banner, "  ");
  std::strcat(banner, kCopyrightNotice);
  COPYDATASTRUCT block{kBannerData, static_cast<DWORD>(std::strlen(banner) + 16), banner};
  SendMessageA(frontEndWindow, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&block));
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  RegisterDefaultSoundDriver();
  ResetPlayerState();
  appInstance = instance;
  std::string line = commandLine ? commandLine : "";
  TakeFrontEndSwitch(line);
  GreetFrontEnd();
  PumpMessages();
  RunPlayback(line.c_str());
  SendBanner();
  return 0;
}
