// The player's process-wide records and shared handles, and putting the records back.
#include "app/player_state.h"

#include "platform/win32/win32_user.h"

PlayerSettings playerSettings;
PlaybackState playback;

HINSTANCE appInstance = nullptr;
HWND playerWindow = nullptr;
HWND frontEndWindow = nullptr;
std::string captionText = "VexoPlay";

void ResetPlayerState() {
  playerSettings = PlayerSettings{};
  playerSettings.classCursor = LoadCursorA(nullptr, IDC_ARROW);
  playback = PlaybackState{};
}
