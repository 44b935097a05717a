#pragma once
// A simple message box of SDL, for MessageBoxA on a desktop with a screen.

enum class BoxIcon { Information, Warning, Error };

// Shows the box, its text laid out for it (user/message_text.h), and waits for it; false
// when SDL cannot show one.
bool ShowSdlMessageBox(BoxIcon icon, const char* caption, const char* text);
