// Turning key messages with their shift, control and alt state into the driver's key codes.
#include "app/key_translation.h"

namespace {

constexpr int kCodeShiftTab = 137;
constexpr int kCodeF1 = 208, kCodeShiftF1 = 218, kCodeCtrlF1 = 228, kCodeAltF1 = 238;
constexpr int kCodeAltF10 = 247;
constexpr LPARAM kAltBit = LPARAM(1) << 29;

// GetKeyState sets the top bit of its signed result while the key is down, which makes it
// negative.
bool Down(int virtualKey) { return GetKeyState(virtualKey) < 0; }

bool IsFunctionKey(WPARAM key, WPARAM last) { return key >= VK_F1 && key <= last; }

}  // namespace

int TranslatePlayerKey(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CHAR: {
      const int code = static_cast<int>(wParam & 0xFF);
      // Tab arrives as character 9 with or without shift, so the shift state has to be asked for.
      return code == VK_TAB && Down(VK_SHIFT) ? kCodeShiftTab : code;
    }
    case WM_KEYDOWN: {
      if (IsFunctionKey(wParam, VK_F10)) {
        const int n = static_cast<int>(wParam - VK_F1);
        // Shift wins over control: Shift+F3 gives 218 + 2 = 220.
        if (Down(VK_SHIFT)) return kCodeShiftF1 + n;
        if (Down(VK_CONTROL)) return kCodeCtrlF1 + n;
        return kCodeF1 + n;
      }
      // The offset keeps these keys apart from characters: VK_PRIOR is 33, the code of "!", and
      // becomes 161.
      if ((wParam >= VK_PRIOR && wParam <= VK_DOWN) || wParam == VK_INSERT || wParam == VK_DELETE)
        return static_cast<int>(wParam) + 128;
      return -1;
    }
    case WM_SYSKEYDOWN:
      // Alt+F4 gives 238 + 3 = 241, which ActOnKey treats as closing.
      if (IsFunctionKey(wParam, VK_F9)) return kCodeAltF1 + static_cast<int>(wParam - VK_F1);
      // Windows sends F10 as a system key even without alt, so bit 29 decides between 247 and 217.
      if (wParam == VK_F10) return (lParam & kAltBit) ? kCodeAltF10 : kCodeF1 + 9;
      return -1;
    default: return -1;
  }
}
