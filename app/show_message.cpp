// The player's message box, its text built from up to three parts.
#include "app/show_message.h"

#include <string>

#include "app/app_state.h"
#include "app/command_text.h"
#include "platform/win32/win32_message_box.h"

void ShowMessage(const char* caption, const char* text, const char* more1, const char* more2, int error) {
  std::string message = text ? text : "";
  // Drops just one blank, so that " Error opening file: " starts at its first letter.
  if (!message.empty() && IsBlank(message[0])) message.erase(0, 1);
  if (more1) message += more1;
  if (more2) message += more2;
  const std::string title = caption ? caption : captionText;
  HWND owner = playerWindow ? playerWindow : frontEndWindow;
  // MB_OK is 0, so both boxes have the single OK button and MB_ICONHAND changes the icon alone.
  MessageBoxA(owner, message.c_str(), title.c_str(), error == 1 ? MB_ICONHAND : MB_OK);
}
