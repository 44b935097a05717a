// TranslateMessage (characters of a US keyboard layout) and GetKeyState.
#include "platform/win32/desktop/desktop_state.h"

namespace {

// Turns key-down messages into character messages, using the desktop's shared key states.
// TranslateMessage takes the key and the modifiers, asks CharacterOf for a character and, if there
// is one, puts it at the front of the queue. In a keyState entry 0x80 means held down and 1 means
// toggled on, as for Caps Lock.
bool Down(const Desktop& d, int vk) { return d.keyState[vk] & 0x80; }

// The character a key gives, or 0.
int CharacterOf(UINT vk, bool shift, bool ctrl, bool caps) {
  if (vk >= 'A' && vk <= 'Z') {
    // Ctrl with a letter gives the control codes 1 to 26: for 'C', 67 - 65 + 1 = 3.
    if (ctrl) return static_cast<int>(vk - 'A' + 1);
    // Shift and Caps Lock cancel out: with both on, the letter is lower case.
    return (shift != caps) ? static_cast<int>(vk) : static_cast<int>(vk - 'A' + 'a');
  }
  if (ctrl) {
    if (vk == VK_RETURN) return 10;
    if (vk == VK_BACK) return 127;
    if (vk == VK_ESCAPE || vk == VK_OEM_4) return 27;
    if (vk == VK_OEM_5) return 28;
    if (vk == VK_OEM_6) return 29;
    return 0;
  }
  // The digit indexes the string: Shift+2 gives '@', the character at index 2.
  if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : static_cast<int>(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return static_cast<int>('0' + (vk - VK_NUMPAD0));
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    case VK_TAB: return 9;
    case VK_BACK: return 8;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
    default: return 0;
  }
}

}  // namespace

BOOL WINAPI TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  const Desktop& d = TheDesktop();
  // Bit 29 of a key message's lParam is set while Alt is held; Ctrl is then not passed on to
  // CharacterOf.
  const bool alt = msg->lParam & (1 << 29);
  const int c = CharacterOf(static_cast<UINT>(msg->wParam & 0xFF),
                            Down(d, VK_SHIFT),
                            Down(d, VK_CONTROL) && !alt,
                            d.keyState[VK_CAPITAL] & 1);
  if (c) {
    const UINT message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // Posting at the front lets the character be read before keys already waiting behind this one.
    if (message == WM_CHAR || alt) PostToQueueFront(msg->hwnd, message, static_cast<WPARAM>(c), msg->lParam);
  }
  return TRUE;
}

SHORT WINAPI GetKeyState(int virtualKey) {
  const uint8_t s = TheDesktop().keyState[virtualKey & 0xFF];
  return static_cast<SHORT>(((s & 0x80) ? 0x8000 : 0) | (s & 1));
}
