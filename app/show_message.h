#pragma once
// The player's message box: text (its first character left out when it is a blank) and
// up to two further texts, joined; caption null = the current caption text; owner the
// player window, else the front-end window; MB_ICONHAND when error is 1, else MB_OK.
void ShowMessage(const char* caption, const char* text, const char* more1, const char* more2, int error);
