// The system menu of a window: Restore, Move, Size, Minimize, Maximize, a separator,
// Close. Only the items' enabled state is kept.
#include "platform/win32/desktop/desktop_state.h"

namespace {

// Stands for a window's system menu by a number: the menu handle is the window handle plus
// kMenuOffset. OwnerOf subtracts the offset and looks the window up, so there is no menu object to
// create or free. Position turns an item, given by place or by command, into an index that serves
// both kCommands and the window's menuState.
constexpr uintptr_t kMenuOffset = 0x80000000u;
const UINT kCommands[kSystemMenuItems] = {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0, SC_CLOSE};

Window* OwnerOf(HMENU menu) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(menu);
  if (v < kMenuOffset) return nullptr;
  return FindWindowRecord(reinterpret_cast<HWND>(v - kMenuOffset));
}

int Position(UINT item, UINT flags) {
  if (flags & MF_BYPOSITION) return item < kSystemMenuItems ? static_cast<int>(item) : -1;
  // The separator has command 0 and is passed over, so it can be reached by position only.
  for (int i = 0; i < kSystemMenuItems; ++i)
    if (kCommands[i] && kCommands[i] == item) return i;
  return -1;
}

}  // namespace

HMENU WINAPI GetSystemMenu(HWND window, BOOL revert) {
  Window* w = FindWindowRecord(window);
  if (!w || !(w->style & WS_SYSMENU)) return nullptr;
  // Reverting yields null, so a caller that wants the handle asks again with revert false.
  if (revert) {
    for (int i = 0; i < kSystemMenuItems; ++i) w->menuState[i] = kCommands[i] ? MF_ENABLED : MF_DISABLED;
    return nullptr;
  }
  return reinterpret_cast<HMENU>(reinterpret_cast<uintptr_t>(window) + kMenuOffset);
}

BOOL WINAPI EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  Window* w = OwnerOf(menu);
  const int at = Position(item, enable);
  // -1 marks a missing menu or item, since 0 is a real previous state, MF_ENABLED.
  if (!w || at < 0) return -1;
  const UINT previous = w->menuState[at];
  w->menuState[at] = enable & (MF_GRAYED | MF_DISABLED);
  return static_cast<BOOL>(previous);
}

UINT WINAPI GetMenuState(HMENU menu, UINT item, UINT flags) {
  const Window* w = OwnerOf(menu);
  const int at = Position(item, flags);
  if (!w || at < 0) return 0xFFFFFFFFu;
  return w->menuState[at];
}

int WINAPI GetMenuItemCount(HMENU menu) { return OwnerOf(menu) ? kSystemMenuItems : -1; }
