// Turning key, character and mouse input into messages for the window they belong to.
#include "platform/win32/desktop/input_events.h"

#include <chrono>
#include <cstdlib>

#include "platform/win32/desktop/desktop_state.h"

namespace {

// The physical state of the keys as input arrives (the queue's state follows later).
bool gDown[256];

// The last press of the left button, for telling double clicks.
struct LastPress {
  // Null when there is no earlier press that the next one could pair with.
  HWND window = nullptr;
  LONG x = 0, y = 0;
  std::chrono::steady_clock::time_point at;
};
LastPress gLastPress;

// A second press of the left button soon after the first, near it and in the same window
// of a class that asks for double clicks.
bool DoubleClick(const Window* w, LONG x, LONG y) {
  const auto now = std::chrono::steady_clock::now();
  const LastPress last = gLastPress;
  // The press is stored before the tests run, so one that fails them can still begin the next
  // pair. With presses at 0, 600 and 900 ms, the second comes too late for the first, but the
  // third is 300 ms after the second and counts as a double click.
  gLastPress = LastPress{w->handle, x, y, now};
  const WindowClass& c = TheDesktop().classes[w->classIndex];
  if (!(c.wc.style & CS_DBLCLKS) || last.window != w->handle) return false;
  if (now - last.at > std::chrono::milliseconds(kDoubleClickMs)) return false;
  if (std::abs(x - last.x) > kDoubleClickReach || std::abs(y - last.y) > kDoubleClickReach) return false;
  gLastPress.window = nullptr;  // a third press starts again
  return true;
}

// Gives the PC keyboard's scan code for a virtual key, or 0 for a key it does not list. *extended
// is written on every path and is true only for keys of the navigation table. F3, for example,
// gives 0x3B + 2 = 0x3D.
UINT ScanCode(UINT vk, bool* extended) {
  *extended = false;
  if (vk >= VK_F1 && vk <= VK_F10) return 0x3B + (vk - VK_F1);
  if (vk >= 'A' && vk <= 'Z') {
    static const uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    return letters[vk - 'A'];
  }
  // The digit row runs from 1 to 9 and ends with 0, so '5' gives 0x06 while '0' needs its own case
  // below.
  if (vk >= '1' && vk <= '9') return 0x02 + (vk - '1');
  switch (vk) {
    case '0': return 0x0B;
    case VK_ESCAPE: return 0x01;
    case VK_BACK: return 0x0E;
    case VK_TAB: return 0x0F;
    case VK_RETURN: return 0x1C;
    case VK_CONTROL: return 0x1D;
    case VK_SHIFT: return 0x2A;
    case VK_MENU: return 0x38;
    case VK_SPACE: return 0x39;
    case VK_OEM_PERIOD: return 0x34;
    case VK_OEM_COMMA: return 0x33;
    case VK_F11: return 0x57;
    case VK_F12: return 0x58;
    default: break;
  }
  // The numeric pad has the same scan codes as these keys. Only the extended flag lets a program
  // tell them apart.
  static const struct {
    UINT vk, scan;
  } navigation[] = {{VK_HOME, 0x47},
                    {VK_UP, 0x48},
                    {VK_PRIOR, 0x49},
                    {VK_LEFT, 0x4B},
                    {VK_RIGHT, 0x4D},
                    {VK_END, 0x4F},
                    {VK_DOWN, 0x50},
                    {VK_NEXT, 0x51},
                    {VK_INSERT, 0x52},
                    {VK_DELETE, 0x53}};
  for (const auto& n : navigation)
    if (n.vk == vk) {
      *extended = true;
      return n.scan;
    }
  return 0;
}

// May return null when no window has the focus or is active; callers then drop the input.
HWND KeyTarget() {
  const Desktop& d = TheDesktop();
  return d.focus ? d.focus : d.active;
}

// The top shown window at a screen point.
const Window* WindowAt(LONG x, LONG y) {
  const Desktop& d = TheDesktop();
  for (int i = 0; i < d.zCount; ++i) {
    const Window& w = d.windows[d.zOrder[i]];
    if (IsShown(&w) && RectContainsPoint(w.rect, x, y)) return &w;
  }
  return nullptr;
}

}  // namespace

void InputKey(UINT vk, bool down) {
  // Keeps the index within the 256 entries of gDown.
  vk &= 0xFF;
  const bool wasDown = gDown[vk];
  // Recorded before the target is looked up. A modifier released while no window can take keys
  // would otherwise stay down for later input.
  gDown[vk] = down;
  const HWND target = KeyTarget();
  if (!target) return;
  const Desktop& d = TheDesktop();
  // gDown already includes this event: a press of Alt has the bit set, its release does not, which
  // is why VK_MENU is tested separately below. Ctrl and Alt held together count as ordinary
  // typing, not as a system key.
  const bool alt = gDown[VK_MENU] && !gDown[VK_CONTROL];
  // With no focus window the key goes to the active window, and then as a system key whatever it
  // is.
  const bool system = alt || vk == VK_MENU || vk == VK_F10 || !d.focus;
  bool extended = false;
  const UINT scan = ScanCode(vk, &extended);
  // A first press of Enter gives 0x001C0001 and its release 0xC01C0001. F4 pressed with Alt held
  // gives 0x203E0001, and Left alone 0x014B0001.
  LPARAM lParam = 1 | (static_cast<LPARAM>(scan) << 16) | (extended ? (1 << 24) : 0) | (alt ? (1 << 29) : 0);
  // Bit 30 says the key was down before and bit 31 that it is going up. A release carries both, a
  // repeated press only bit 30.
  if (!down)
    lParam |= (static_cast<LPARAM>(1) << 30) | (static_cast<LPARAM>(1) << 31);
  else if (wasDown)
    lParam |= static_cast<LPARAM>(1) << 30;
  const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  PostToQueue(target, message, vk, lParam, true);
}

void InputChar(char c) {
  const HWND target = KeyTarget();
  // Without the unsigned cast a character above 0x7F could be sign-extended, and 0xE9 would arrive
  // as a huge wParam.
  if (target) PostToQueue(target, WM_CHAR, static_cast<unsigned char>(c), 1, true);
}

void InputMouseMove(LONG x, LONG y) {
  SetCursorPos(x, y);
  const Window* w = WindowAt(x, y);
  if (!w) return;
  const RECT client = ClientRectOnScreen(w);
  // A point on the frame or caption of the top window ends here; it is not passed on to a window
  // underneath.
  if (!RectContainsPoint(client, x, y)) return;
  const WPARAM keys = (gDown[VK_LBUTTON] ? MK_LBUTTON : 0) | (gDown[VK_RBUTTON] ? MK_RBUTTON : 0);
  PostToQueue(w->handle, WM_MOUSEMOVE, keys, MAKELONG(x - client.left, y - client.top), true);
}

void InputMouseButton(LONG x, LONG y, bool right, bool down) {
  SetCursorPos(x, y);
  // Set before the hit test, so a button released outside every window does not stay down in later
  // mouse messages.
  gDown[right ? VK_RBUTTON : VK_LBUTTON] = down;
  const Window* w = WindowAt(x, y);
  if (!w) return;
  // The handle outlives the record pointer: after activation the record is looked up again, and
  // the click is dropped if the window has gone.
  const HWND handle = w->handle;
  if (down && TheDesktop().active != handle) ActivateWindow(handle, WA_CLICKACTIVE);
  w = FindWindowRecord(handle);
  if (!w) return;
  const RECT client = ClientRectOnScreen(w);
  if (!RectContainsPoint(client, x, y)) return;
  UINT message = right ? (down ? WM_RBUTTONDOWN : WM_RBUTTONUP) : (down ? WM_LBUTTONDOWN : WM_LBUTTONUP);
  // DoubleClick also records the press, so it must run only for left presses inside the client
  // area. The order of this condition ensures that.
  if (message == WM_LBUTTONDOWN && DoubleClick(w, x, y)) message = WM_LBUTTONDBLCLK;
  const WPARAM keys = (gDown[VK_LBUTTON] ? MK_LBUTTON : 0) | (gDown[VK_RBUTTON] ? MK_RBUTTON : 0) |
                      (gDown[VK_SHIFT] ? MK_SHIFT : 0) | (gDown[VK_CONTROL] ? MK_CONTROL : 0);
  PostToQueue(handle, message, keys, MAKELONG(x - client.left, y - client.top), true);
}

void InputSystemCommand(HWND window, WPARAM command) {
  // Posted as an ordinary message, not as input. A handle without a live record is ignored.
  if (FindWindowRecord(window)) PostToQueue(window, WM_SYSCOMMAND, command, 0, false);
}

void InputFocus(bool on, HWND window) {
  if (!on) {
    DeactivateApplication();
    return;
  }
  // A handle without a live record falls back to the window that was active last; if there is
  // none, nothing is activated.
  if (!FindWindowRecord(window)) window = LastActiveWindow();
  if (window) ActivateWindow(window, WA_ACTIVE);
}

void TakeInput(const MSG& msg) {
  Desktop& d = TheDesktop();
  const UINT vk = static_cast<UINT>(msg.wParam & 0xFF);
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // The low bit is the toggle state and flips only when the key goes from up to down, so
      // repeats leave it alone. From 0x00, a press gives 0x81, its release 0x01, the next press
      // 0x80 and its release 0x00.
      if (!(d.keyState[vk] & 0x80)) d.keyState[vk] ^= 1;
      d.keyState[vk] |= 0x80;
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP: d.keyState[vk] &= static_cast<uint8_t>(~0x80); break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      d.keyState[VK_LBUTTON] = msg.message == WM_LBUTTONDOWN ? 0x80 : 0;
      // lParam pairs the hit-test code in the low word with the mouse message in the high word, as
      // WM_SETCURSOR expects.
      SendMessageA(msg.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(msg.hwnd), MAKELONG(HTCLIENT, msg.message));
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: d.keyState[VK_RBUTTON] = msg.message == WM_RBUTTONDOWN ? 0x80 : 0; break;
    case WM_MOUSEMOVE:
      SendMessageA(msg.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(msg.hwnd), MAKELONG(HTCLIENT, msg.message));
      break;
    default: break;
  }
}
