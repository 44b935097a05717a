// The "/#" switch, the greeting to the front end's window and the banner sent to it.
#include "app/front_end_link.h"

#include <cstring>

#include "app/app_state.h"
#include "app/switches.h"
#include "app/version.h"
#include "platform/win32/win32_user.h"

namespace {

constexpr UINT kFrontEndHello = WM_USER + 8995;
constexpr LRESULT kFrontEndStandsAside = 8995;
constexpr ULONG_PTR kBannerData = 0x1234;
constexpr char kFrontEndTitle[] = "Vexo for Windows";

}  // namespace

void TakeFrontEndSwitch(std::string& line) {
  // The number form has to be taken first: in "/#-5" the "-" sorts below "/", so the flag form
  // would match and leave "-5" in the line.
  const int32_t number = FindNumberSwitch(line, '#', 0);
  frontEndWindow = reinterpret_cast<HWND>(static_cast<intptr_t>(number));
  FindFlagSwitch(line, '#');
}

void GreetFrontEnd() {
  if (!frontEndWindow) return;
  char title[32] = {};
  GetWindowTextA(frontEndWindow, title, sizeof title);
  // The length leaves out the closing NUL, so longer titles with this beginning match too. A
  // failed title read leaves zeros, which do not match.
  if (std::strncmp(title, kFrontEndTitle, sizeof kFrontEndTitle - 1) != 0) return;
  // Forgetting the handle also stops SendBanner and the use of the front end as message box owner.
  if (SendMessageA(frontEndWindow, kFrontEndHello, 0, 0) == kFrontEndStandsAside) frontEndWindow = nullptr;
}

void SendBanner() {
  if (!frontEndWindow || !IsWindow(frontEndWindow)) return;
  char banner[256] = {};
  std::strcpy(banner, kPlayerName);
  std::strcat(banner, " - V");
  std::strcat(banner, kPlayerVersion);
  std::strcat(banner, "  ");
  std::strcat(banner, kCopyrightNotice);
  // The size counts 16 bytes past the text, which come from the zeroed rest of the array.
  // SendMessageA returns only after the message is handled, so a local buffer is enough.
  COPYDATASTRUCT block{kBannerData, static_cast<DWORD>(std::strlen(banner) + 16), banner};
  SendMessageA(frontEndWindow, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&block));
}
