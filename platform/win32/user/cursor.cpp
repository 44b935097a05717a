// The mouse cursor: shapes, position, display count and the software cursor drawn on the screen.
#include "platform/win32/user/cursor.h"

#include <atomic>
#include <cstring>

#include "platform/win32/desktop/desktop_state.h"
#include "platform/win32/desktop/screen_pixels.h"

namespace {

// Keeps a small table of two-mask cursor shapes and one pointer position, and paints the pointer
// into screen memory when the desktop wants a software cursor. Draw saves the pixels it covers and
// does nothing while the cursor is already drawn; Erase puts them back. SetCursor, ShowCursor and
// SetCursorPos change the shared state and repaint, while CursorHideForWrite and
// CursorRestoreAfterWrite form a pair around writes to the screen. Handles are tagged numbers
// rather than pointers, so they can be checked without being followed.
constexpr int kCursorSize = 32;
constexpr int kMaxCursors = 8;
constexpr uintptr_t kCursorTag = 0x40000000u;
constexpr uintptr_t kIconTag = 0x50000000u;

struct CursorShape {
  bool used;
  UINT id;
  // One bit per pixel, 4 bytes per row, 32 rows. AND 0 paints black or white by the XOR bit; AND 1
  // leaves the screen pixel, or inverts it when XOR is 1.
  uint8_t andMask[128];
  uint8_t xorMask[128];
  int hotX, hotY;
  bool blank;
};

struct IconResource {
  UINT id;
  const uint8_t* data;
  uint32_t size;
};

struct CursorState {
  CursorShape shapes[kMaxCursors];
  IconResource icons[8];
  int iconCount;
  std::atomic<LONG> x{0}, y{0};
  bool placed;
  HCURSOR current;
  int showCount;
  bool drawn;
  RECT savedRect;
  // Room for a whole cursor at up to 4 bytes per pixel.
  uint8_t saved[kCursorSize * kCursorSize * 4];
};

CursorState& State() {
  static CursorState state;
  return state;
}

HCURSOR CursorHandle(int index) { return reinterpret_cast<HCURSOR>(kCursorTag | static_cast<uintptr_t>(index)); }

// Null, foreign handles and unused slots all give nullptr, which callers treat as no cursor to
// show.
CursorShape* ShapeOf(HCURSOR cursor) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(cursor);
  if ((v & 0xFFFFFF00u) != kCursorTag || (v & 0xFF) >= kMaxCursors) return nullptr;
  CursorShape& s = State().shapes[v & 0xFF];
  return s.used ? &s : nullptr;
}

void SetBit(uint8_t* mask, int x, int y, bool on) {
  // The leftmost pixel is the top bit: x 10, y 2 is byte 9, bit 0x20.
  uint8_t& byte = mask[y * 4 + x / 8];
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
  byte = on ? (byte | bit) : (byte & ~bit);
}

bool Bit(const uint8_t* mask, int x, int y) { return mask[y * 4 + x / 8] & (0x80 >> (x % 8)); }

// The arrow: X black, o white, blank transparent.
const char* const kArrow[] = {
    "X",
    "XX",
    "XoX",
    "XooX",
    "XoooX",
    "XooooX",
    "XoooooX",
    "XooooooX",
    "XoooooooX",
    "XooooooooX",
    "XoooooXXXXX",
    "XooXooX",
    "XoX XooX",
    "XX  XooX",
    "X    XooX",
    "     XooX",
    "      XX",
};

void MakeArrow(CursorShape* s) {
  std::memset(s->andMask, 0xFF, sizeof s->andMask);
  std::memset(s->xorMask, 0, sizeof s->xorMask);
  for (int y = 0; y < static_cast<int>(sizeof kArrow / sizeof kArrow[0]); ++y)
    for (int x = 0; kArrow[y][x]; ++x) {
      if (kArrow[y][x] == ' ') continue;
      SetBit(s->andMask, x, y, false);
      SetBit(s->xorMask, x, y, kArrow[y][x] == 'o');
    }
}

// Registering a known id again overwrites its slot, so handles already given out show the new
// shape. Answers -1 when the id is new and the table is full.
int AddShape(UINT id, const uint8_t* andMask, const uint8_t* xorMask, int hotX, int hotY) {
  CursorState& st = State();
  int slot = -1;
  for (int i = 0; i < kMaxCursors; ++i)
    if (st.shapes[i].used && st.shapes[i].id == id) slot = i;
  for (int i = 0; i < kMaxCursors && slot < 0; ++i)
    if (!st.shapes[i].used) slot = i;
  if (slot < 0) return -1;
  CursorShape& s = st.shapes[slot];
  s.used = true;
  s.id = id;
  std::memcpy(s.andMask, andMask, 128);
  std::memcpy(s.xorMask, xorMask, 128);
  s.hotX = hotX;
  s.hotY = hotY;
  // A shape is blank when every pixel is transparent: AND all ones and XOR all zeros.
  s.blank = true;
  for (int i = 0; i < 128; ++i)
    if (andMask[i] != 0xFF || xorMask[i]) s.blank = false;
  return slot;
}

int FindShape(UINT id) {
  for (int i = 0; i < kMaxCursors; ++i)
    if (State().shapes[i].used && State().shapes[i].id == id) return i;
  return -1;
}

bool WantDrawn() {
  const CursorState& st = State();
  return TheDesktop().softwareCursor && st.showCount >= 0 && ShapeOf(st.current);
}

// Uses savedRect rather than the current position, so it restores the right place even after the
// cursor has moved or changed shape.
void Erase() {
  CursorState& st = State();
  if (!st.drawn) return;
  const VirtualScreen& s = TheDesktop().screen;
  const int bpp = s.bytesPerPixel;
  const int width = st.savedRect.right - st.savedRect.left;
  for (LONG y = st.savedRect.top; y < st.savedRect.bottom; ++y)
    std::memcpy(ScreenAddress(s, st.savedRect.left, y),
                st.saved + (y - st.savedRect.top) * width * bpp,
                static_cast<size_t>(width * bpp));
  st.drawn = false;
  DesktopMarkChanged(&st.savedRect);
}

void Draw() {
  CursorState& st = State();
  if (st.drawn || !WantDrawn()) return;
  const CursorShape* shape = ShapeOf(st.current);
  const VirtualScreen& s = TheDesktop().screen;
  // The hot spot, not the corner, sits at the pointer position, so near an edge the image may
  // start off screen and is clipped below.
  const LONG left = st.x - shape->hotX, top = st.y - shape->hotY;
  const RECT r = RectIntersect(RECT{left, top, left + kCursorSize, top + kCursorSize}, RECT{0, 0, s.width, s.height});
  if (RectIsEmpty(r)) return;
  const int bpp = s.bytesPerPixel;
  const int width = r.right - r.left;
  const uint32_t black = DesktopPixelFromColour(RGB(0, 0, 0)), white = DesktopPixelFromColour(RGB(255, 255, 255));
  // Covers just the colour bits of the depth, so inverting a 15-bit pixel leaves its top bit
  // alone.
  const uint32_t invert = s.depth == 8 ? 0xFFu : s.depth == 15 ? 0x7FFFu : s.depth == 16 ? 0xFFFFu : 0xFFFFFFu;
  for (LONG y = r.top; y < r.bottom; ++y) {
    uint8_t* row = ScreenAddress(s, r.left, y);
    // The row is saved before it is painted. Rows are packed at the clipped width, the same layout
    // Erase derives from savedRect.
    std::memcpy(st.saved + (y - r.top) * width * bpp, row, static_cast<size_t>(width * bpp));
    for (LONG x = r.left; x < r.right; ++x) {
      const int cx = static_cast<int>(x - left), cy = static_cast<int>(y - top);
      const bool a = Bit(shape->andMask, cx, cy), o = Bit(shape->xorMask, cx, cy);
      uint8_t* p = row + (x - r.left) * bpp;
      if (!a)
        WritePixelAt(p, bpp, o ? white : black);
      else if (o)
        WritePixelAt(p, bpp, ReadPixelAt(p, bpp) ^ invert);
    }
  }
  st.savedRect = r;
  st.drawn = true;
  DesktopMarkChanged(&r);
}

// Erasing must come first: Draw returns at once while the old image is still marked as drawn.
void Redraw() {
  Erase();
  Draw();
}

// The arrow as shape 0, without touching the desktop (resources register at start-up).
void EnsureArrow() {
  CursorState& st = State();
  // Every path that adds a shape runs this first, so the arrow gets slot 0, which CursorHandle(0)
  // relies on.
  if (st.shapes[0].used) return;
  CursorShape arrow{};
  MakeArrow(&arrow);
  AddShape(32512, arrow.andMask, arrow.xorMask, 0, 0);
  st.current = CursorHandle(0);
}

// On first use, centres the pointer on the screen and draws it; later calls return at once.
void EnsureStock() {
  CursorState& st = State();
  if (st.placed) return;
  EnsureArrow();
  {
    const VirtualScreen& s = TheDesktop().screen;
    st.x = s.width / 2;
    st.y = s.height / 2;
    st.placed = true;
  }
  Draw();
}

}  // namespace

// A blank shape counts as hidden, so a program that sets a transparent cursor gets no real pointer
// either.
bool CursorHardwareVisible() {
  EnsureStock();
  const CursorState& st = State();
  const CursorShape* shape = ShapeOf(st.current);
  return !TheDesktop().softwareCursor && st.showCount >= 0 && shape && !shape->blank;
}

// Only forgets the drawn state. Calling Erase here would copy pixels saved from the old screen
// into memory of the new mode.
void CursorDropFromScreen() { State().drawn = false; }

void CursorDrawOnScreen() {
  CursorState& st = State();
  const VirtualScreen& s = TheDesktop().screen;
  // Going from 800 to 640 wide moves x 799 to 639. Lower bounds need no test, as positions are
  // never set below 0.
  if (st.x >= s.width) st.x = s.width - 1;
  if (st.y >= s.height) st.y = s.height - 1;
  Draw();
}

void CursorHideForWrite(const RECT& area, bool* hidden) {
  CursorState& st = State();
  *hidden = st.drawn && !RectIsEmpty(RectIntersect(st.savedRect, area));
  // A write that misses the cursor leaves it on screen; hidden carries that choice to
  // CursorRestoreAfterWrite, whose Draw saves the newly written pixels.
  if (*hidden) Erase();
}

void CursorRestoreAfterWrite(bool hidden) {
  if (hidden) Draw();
}

void SetCursorResource(UINT id, const uint8_t* andMask, const uint8_t* xorMask, int hotX, int hotY) {
  EnsureArrow();
  if (andMask && xorMask) AddShape(id, andMask, xorMask, hotX, hotY);
}

// Keeps the pointer without copying the bytes. A repeated id replaces its entry, and a new id
// beyond eight is ignored.
void SetIconResource(UINT id, const uint8_t* data, uint32_t size) {
  CursorState& st = State();
  for (int i = 0; i < st.iconCount; ++i)
    if (st.icons[i].id == id) {
      st.icons[i] = IconResource{id, data, size};
      return;
    }
  if (st.iconCount < 8) st.icons[st.iconCount++] = IconResource{id, data, size};
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
  if (!IS_INTRESOURCE(name)) return nullptr;
  const UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
  // The handle carries the resource id in its low 16 bits beneath the tag, so no table slot is
  // involved.
  if (!instance) return id == 32512 ? reinterpret_cast<HICON>(kIconTag | id) : nullptr;
  const CursorState& st = State();
  for (int i = 0; i < st.iconCount; ++i)
    if (st.icons[i].id == id) return reinterpret_cast<HICON>(kIconTag | id);
  return nullptr;
}

// Nothing is freed; the answer only tells whether the handle has the icon tag.
BOOL WINAPI DestroyIcon(HICON icon) {
  return (reinterpret_cast<uintptr_t>(icon) & 0xFFFF0000u) == kIconTag ? TRUE : FALSE;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
  EnsureStock();
  if (!IS_INTRESOURCE(name)) return nullptr;
  const UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
  if (!instance) return id == 32512 ? CursorHandle(0) : nullptr;
  int slot = FindShape(id);
  // Id 101 falls back to a fully transparent cursor when no shape was registered for it.
  if (slot < 0 && id == 101) {
    uint8_t andMask[128], xorMask[128];
    std::memset(andMask, 0xFF, sizeof andMask);
    std::memset(xorMask, 0, sizeof xorMask);
    slot = AddShape(101, andMask, xorMask, 0, 0);
  }
  return slot >= 0 ? CursorHandle(slot) : nullptr;
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  EnsureStock();
  CursorState& st = State();
  const HCURSOR previous = st.current;
  // An unknown handle changes nothing, while null is accepted and leaves no cursor to draw.
  if (cursor && !ShapeOf(cursor)) return previous;
  if (cursor == previous) return previous;
  st.current = cursor;
  ++TheDesktop().layoutSerial;  // the real pointer follows at the next present
  Redraw();
  return previous;
}

int WINAPI ShowCursor(BOOL show) {
  EnsureStock();
  CursorState& st = State();
  // The count starts at 0, which is visible; two hides make -2, and it then takes two shows to
  // bring the cursor back.
  st.showCount += show ? 1 : -1;
  ++TheDesktop().layoutSerial;
  Redraw();
  return st.showCount;
}

BOOL WINAPI GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  EnsureStock();
  CursorState& st = State();
  point->x = st.x;
  point->y = st.y;
  return TRUE;
}

BOOL WINAPI SetCursorPos(int x, int y) {
  EnsureStock();
  CursorState& st = State();
  const VirtualScreen& s = TheDesktop().screen;
  // Positions stay on the screen: at width 640, x ends up within 0 to 639.
  x = x < 0 ? 0 : x >= s.width ? s.width - 1 : x;
  y = y < 0 ? 0 : y >= s.height ? s.height - 1 : y;
  if (x == st.x && y == st.y) return TRUE;
  Erase();
  st.x = x;
  st.y = y;
  Draw();
  return TRUE;
}
