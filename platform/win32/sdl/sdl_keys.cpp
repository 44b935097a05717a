// The table from SDL keys to virtual-key codes.
#include "platform/win32/sdl/sdl_keys.h"

#include "platform/win32/win32_user.h"

// Translates an SDL key in two stages: arithmetic for runs of keys that are consecutive in both
// numberings, then a linear search of a table for the rest, with 0 when neither knows the key.
uint32_t VirtualKeyOfSdl(SDL_Keycode key) {
  // Virtual-key codes of letters are the upper-case ASCII codes, while SDL names keys by the
  // lower-case ones: SDLK_c is 2 past SDLK_a and gives 'C'.
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint32_t>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint32_t>('0' + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<uint32_t>(VK_F1 + (key - SDLK_F1));
  // SDL numbers the keypad from 1 to 9 and puts 0 after 9, so KP_0 stands in the table; KP_5 gives
  // VK_NUMPAD0 + 1 + 4.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<uint32_t>(VK_NUMPAD0 + 1 + (key - SDLK_KP_1));
  // Left and right modifiers share one code here, so the side is lost.
  static const struct {
    SDL_Keycode key;
    uint32_t vk;
  } table[] = {
      {SDLK_ESCAPE, VK_ESCAPE},     {SDLK_RETURN, VK_RETURN},
      {SDLK_KP_ENTER, VK_RETURN},   {SDLK_SPACE, VK_SPACE},
      {SDLK_TAB, VK_TAB},           {SDLK_BACKSPACE, VK_BACK},
      {SDLK_PAGEUP, VK_PRIOR},      {SDLK_PAGEDOWN, VK_NEXT},
      {SDLK_END, VK_END},           {SDLK_HOME, VK_HOME},
      {SDLK_LEFT, VK_LEFT},         {SDLK_UP, VK_UP},
      {SDLK_RIGHT, VK_RIGHT},       {SDLK_DOWN, VK_DOWN},
      {SDLK_INSERT, VK_INSERT},     {SDLK_DELETE, VK_DELETE},
      {SDLK_LSHIFT, VK_SHIFT},      {SDLK_RSHIFT, VK_SHIFT},
      {SDLK_LCTRL, VK_CONTROL},     {SDLK_RCTRL, VK_CONTROL},
      {SDLK_LALT, VK_MENU},         {SDLK_RALT, VK_MENU},
      {SDLK_PAUSE, VK_PAUSE},       {SDLK_CAPSLOCK, VK_CAPITAL},
      {SDLK_PERIOD, VK_OEM_PERIOD}, {SDLK_COMMA, VK_OEM_COMMA},
      {SDLK_MINUS, VK_OEM_MINUS},   {SDLK_EQUALS, VK_OEM_PLUS},
      {SDLK_SLASH, VK_OEM_2},       {SDLK_SEMICOLON, VK_OEM_1},
      {SDLK_BACKQUOTE, VK_OEM_3},   {SDLK_LEFTBRACKET, VK_OEM_4},
      {SDLK_BACKSLASH, VK_OEM_5},   {SDLK_RIGHTBRACKET, VK_OEM_6},
      {SDLK_QUOTE, VK_OEM_7},       {SDLK_KP_0, VK_NUMPAD0},
      {SDLK_KP_PERIOD, VK_DECIMAL}, {SDLK_KP_MULTIPLY, VK_MULTIPLY},
      {SDLK_KP_PLUS, VK_ADD},       {SDLK_KP_MINUS, VK_SUBTRACT},
      {SDLK_KP_DIVIDE, VK_DIVIDE},
  };
  for (const auto& t : table)
    if (t.key == key) return t.vk;
  return 0;
}
