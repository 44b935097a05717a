// The application's shared state: instance, player and front-end windows, caption.
#include "app/app_state.h"

HINSTANCE appInstance = nullptr;
HWND playerWindow = nullptr;
HWND frontEndWindow = nullptr;
std::string captionText = "VexoPlay";
