#include "app/app_state.h"

HWND playerWindow = nullptr;
HWND frontEndWindow = nullptr;
std::string captionText = "VexoPlay";
