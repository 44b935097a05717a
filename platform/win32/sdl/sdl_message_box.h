#pragma once
// A simple message box of SDL, for MessageBoxA on a desktop with a screen.

enum class BoxIcon { Information, Warning, Error };

// Shows the box and waits for it; false when SDL cannot show one.
bool ShowSdlMessageBox(BoxIcon icon, const char* caption, const char* text);
