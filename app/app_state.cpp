/*
 * Storage for the globals that the player's parts share; all handles start null.
 */
#include "app/app_state.h"

HINSTANCE appInstance = nullptr;
HWND playerWindow = nullptr;
HWND frontEndWindow = nullptr;
std::string captionText = "VexoPlay";
