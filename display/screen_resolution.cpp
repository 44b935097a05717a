// SetScreenResolution: the "/D" screen sizes through ChangeDisplaySettingsA.
#include <cstring>

#include "display/display_state.h"
#include "platform/win32/win32_kernel.h"

namespace {

struct Size {
  DWORD width, height;
};
// Indexed by choice - 1, so choice 3 selects 800 x 600.
constexpr Size kSizes[4] = {{640, 400}, {640, 480}, {800, 600}, {1024, 768}};

ChangeDisplaySettingsFn ChangeFunction() {
  DisplayState& s = TheDisplayState();
  // The outcome is kept in the shared display state, so a failed lookup is remembered too and not
  // repeated on later calls.
  if (s.changeDisplay == kNotTried) {
    HMODULE user = GetModuleHandleA("user32.dll");
    s.changeDisplaySettings =
        user ? reinterpret_cast<ChangeDisplaySettingsFn>(GetProcAddress(user, "ChangeDisplaySettingsA")) : nullptr;
    s.changeDisplay = s.changeDisplaySettings ? kLoaded : kFailed;
  }
  return s.changeDisplaySettings;
}

}  // namespace

int SetScreenResolution(uint32_t choice) {
  // This bound and the early return for 0 keep choice - 1 within the four entries of kSizes.
  if (choice > 4) return 0;
  ChangeDisplaySettingsFn change = ChangeFunction();
  if (!change) return 0;
  // A null mode makes Windows go back to the display settings stored in the registry.
  if (choice == 0) return change(nullptr, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL ? 1 : 0;
  DEVMODEA mode;
  std::memset(&mode, 0, sizeof mode);
  mode.dmSize = sizeof mode;
  // Only fields flagged here are read, so the zeroed colour depth and refresh rate are not
  // requested.
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  mode.dmPelsWidth = kSizes[choice - 1].width;
  mode.dmPelsHeight = kSizes[choice - 1].height;
  return change(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL ? 1 : 0;
}
