#pragma once
// Process-wide state of the application that its parts share.
#include <string>

#include "platform/win32/win32_types.h"

// The player's instance handle (resources, the window class, the module path).
extern HINSTANCE appInstance;
// The player window; null before it is created and after shutdown.
extern HWND playerWindow;
// The front-end window given with "/#"; null without one.
extern HWND frontEndWindow;
// The player window's caption.
extern std::string captionText;
