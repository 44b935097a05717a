// The player window on the headless desktop: opening, reuse, placement, styles, the system
// menu, the mode request and the codes of keys, the close button and clicks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/player_state.h"
#include "app/player_window.h"
#include "platform/win32/desktop/input_events.h"
#include "platform/win32/desktop/input_script.h"
#include "tests/win32/desktop_fixture.h"

namespace {

// Opens the player window on a simulated desktop and checks what the user and the driver would
// see: position, styles, menu, pixels and queued key codes. The window code keeps its state in
// globals such as playerWindow, playerDisplay and playerSettings, so the tests read results from
// these and from Win32 queries on the handle. A second OpenPlayerWindow reuses the open window;
// tests that need a new one for each case therefore call TearDown and SetUp inside their loop.
constexpr uint32_t kStandard = 24;  // video type code of /V3

// Gives each test a known screen and cleared player state, and takes down whatever the test left
// open. The helpers that read the window or the buffer need a successful opening first, as they
// use the global pointers unchecked.
class PlayerWindowTest : public DesktopTest {
 protected:
  // The base class comes first, since the mode, the module handle and the icon resource are set on
  // the desktop it prepares. The 1024x768 screen is the one the centring and stretching tests
  // calculate with.
  void SetUp() override {
    DesktopTest::SetUp();
    SetMode(1024, 768, 32);
    appInstance = GetModuleHandleA(nullptr);
    ResetPlayerState();
    // Static, so that the bytes outlive this call.
    static const uint8_t kIcon[16] = {};
    SetIconResource(101, kIcon, sizeof kIcon);
    // Keys left over from an earlier test would otherwise be the first that TakeKey returns.
    keyQueueCount = 0;
  }
  // The window goes before its class, because Windows does not unregister a class that still has
  // windows, and the icon goes after the class that refers to it. Window and display are checked
  // separately, since a failed opening can leave a window without a display. Both pointers are
  // cleared because SetUp and another opening may follow in the same test.
  void TearDown() override {
    if (playerWindow) DestroyWindow(playerWindow);
    playerWindow = nullptr;
    if (playerDisplay) CloseDisplay(playerDisplay);
    playerDisplay = nullptr;
    UnregisterPlayerClass();
    DestroyWindowIcon();
    DesktopTest::TearDown();
  }
  static RECT WindowRect() {
    RECT r;
    GetWindowRect(playerWindow, &r);
    return r;
  }
  // The client area's top left corner on the screen; it lies clientLeft and clientTop inside the
  // corner that WindowRect gives.
  static POINT ClientOrigin() {
    POINT p{0, 0};
    ClientToScreen(playerWindow, &p);
    return p;
  }
  static SIZE ClientSize() {
    RECT r;
    GetClientRect(playerWindow, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
  }
  // Sets the visible part of the buffer, one byte a pixel. It goes row by row because pitch, the
  // distance between rows, need not equal width. The screen shows nothing of it until the window
  // is painted.
  static void Fill(uint8_t colour) {
    for (uint32_t row = 0; row < playerDisplay->rows; ++row)
      std::memset(playerDisplay->pixels + row * playerDisplay->pitch, colour, playerDisplay->width);
  }
  static bool AllPixels(uint8_t colour) {
    for (uint32_t row = 0; row < playerDisplay->rows; ++row)
      for (uint32_t x = 0; x < playerDisplay->width; ++x)
        if (playerDisplay->pixels[row * playerDisplay->pitch + x] != colour) return false;
    return true;
  }
  // Loads the events and pumps until they have been handled; the assertion catches a script that
  // was not used up. A failed ASSERT leaves only this function, so the calling test goes on.
  void Script(const std::string& events) {
    LoadInputScript(events.c_str());
    Pump();
    ASSERT_TRUE(InputScriptDone());
  }
};

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(PlayerWindowTest, OpensCentredShownAndFocused) {
  // -1 for both coordinates asks for a centred window.
  ASSERT_TRUE(OpenPlayerWindow(320, 240, -1, -1, kStandard));
  ASSERT_NE(playerWindow, nullptr);
  ASSERT_NE(playerDisplay, nullptr);
  EXPECT_TRUE(IsWindowVisible(playerWindow));
  EXPECT_EQ(GetFocus(), playerWindow);
  EXPECT_EQ(ClientSize().cx, 320);
  EXPECT_EQ(ClientSize().cy, 240);
  const POINT origin = ClientOrigin();
  EXPECT_EQ(origin.x % 8, 0);
  // The left edge is moved to a multiple of 8, at most 4 pixels from the true centre, here 352.
  // The top edge is not adjusted and must be exactly 264.
  EXPECT_LE(std::abs(origin.x - (1024 - 320) / 2), 4);
  EXPECT_EQ(origin.y, (768 - 240) / 2);
  // Nine letters and the terminator.
  char name[10];
  MakeWindowClassName(appInstance, name);
  EXPECT_STREQ(windowClassName, name);
  ASSERT_NE(windowIcon, nullptr);
  EXPECT_EQ(reinterpret_cast<HICON>(GetClassLongA(playerWindow, GCL_HICON)), windowIcon);
  char caption[32];
  GetWindowTextA(playerWindow, caption, sizeof caption);
  EXPECT_STREQ(caption, "VexoPlay");
}

// The last four letters are the hex digits of the instance's low 16 bits, with A for 0 up to P for
// 15: 0x1234 gives BCDE. Higher bits do not count, so 0xFEDCBA98 is named after BA98, LKJI.
TEST_F(PlayerWindowTest, ClassNameLettersComeFromTheInstance) {
  const struct {
    uintptr_t instance;
    const char* name;
  } cases[] = {{0x00400000, "KOBDWAAAA"}, {0x1234, "KOBDWBCDE"}, {0xFEDCBA98, "KOBDWLKJI"}, {0xFFFF, "KOBDWPPPP"}};
  for (const auto& c : cases) {
    char name[10];
    MakeWindowClassName(reinterpret_cast<HINSTANCE>(c.instance), name);
    EXPECT_STREQ(name, c.name);
  }
}

TEST_F(PlayerWindowTest, ASmallerVideoReusesTheWindowAndClearsUnlessKept) {
  ASSERT_TRUE(OpenPlayerWindow(320, 240, 100, 80, kStandard));
  DisplayBuffer* first = playerDisplay;
  const RECT placed = WindowRect();
  // A colour other than 0, so that the next opening shows whether it cleared the buffer.
  Fill(7);
  // 200x120 fits the existing buffer, so buffer and window stay as they are and the position 300,
  // 300 is ignored.
  ASSERT_TRUE(OpenPlayerWindow(200, 120, 300, 300, kStandard));
  EXPECT_EQ(playerDisplay, first);
  EXPECT_TRUE(SameRect(WindowRect(), placed));
  EXPECT_TRUE(AllPixels(0));

  Fill(7);
  // With the keep flag the same reuse leaves the old picture in place.
  ASSERT_TRUE(OpenPlayerWindow(320, 240, 300, 300, kStandard | WINDOW_KEEP_PICTURE));
  EXPECT_EQ(playerDisplay, first);
  EXPECT_TRUE(SameRect(WindowRect(), placed));
  EXPECT_TRUE(AllPixels(7));
}

TEST_F(PlayerWindowTest, ALargerVideoGetsANewBufferAndAResizedWindow) {
  ASSERT_TRUE(OpenPlayerWindow(320, 240, -1, -1, kStandard));
  HWND window = playerWindow;
  ASSERT_TRUE(OpenPlayerWindow(400, 300, -1, -1, kStandard));
  EXPECT_EQ(playerWindow, window);
  ASSERT_NE(playerDisplay, nullptr);
  // The buffer may be larger than the video, but the client area must match it exactly.
  EXPECT_GE(playerDisplay->width, 400u);
  EXPECT_GE(playerDisplay->rows, 300u);
  EXPECT_EQ(ClientSize().cx, 400);
  EXPECT_EQ(ClientSize().cy, 300);
  // The window is centred again for the new size, so its top moves from 264 to 234.
  EXPECT_EQ(ClientOrigin().x % 8, 0);
  EXPECT_EQ(ClientOrigin().y, (768 - 300) / 2);
}

TEST_F(PlayerWindowTest, MovesKeepTheClientAreaOnMultiplesOfEight) {
  ASSERT_TRUE(OpenPlayerWindow(320, 240, -1, -1, kStandard));
  // Client left edge asked for -> where it lands: the nearest multiple of 8, 4 rounding down.
  const struct { int asked, landed; } cases[] = {{96, 96}, {99, 96}, {100, 96}, {101, 104}, {103, 104}, {7, 8}, {3, 0}};
  for (const auto& c : cases) {
    // SetWindowPos takes the outer edge, so the frame's width is subtracted to ask for a client
    // position. Only the horizontal position is rounded; the vertical one is kept as asked.
    SetWindowPos(playerWindow, nullptr, c.asked - clientLeft, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(ClientOrigin().x, c.landed) << c.asked;
    EXPECT_EQ(ClientOrigin().y, 50 + clientTop);
  }
  const RECT before = WindowRect();
  // SWP_NOMOVE makes the zeros for the position meaningless, so the rounding must not shift the
  // window on a mere change of size.
  SetWindowPos(playerWindow, nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(WindowRect().left, before.left);
}

TEST_F(PlayerWindowTest, StylesFollowTheWindowFlags) {
  const struct {
    const char* what;
    uint32_t flags;  // as ParseSwitches leaves them for the /I value
    bool caption, thinBorder, dialogFrame, topmost;
    int frameLeft, frameTop;
  } cases[] = {
      {"standard", 0, true, false, true, false, 3, 22},
      {"/I1", 0xC000, true, true, false, false, 3, 22},
      {"/I2", 0xC200, false, true, false, false, 1, 1},
      {"/I3", 0x200, false, false, true, false, 3, 3},
      {"/I4", 0x4200, false, false, false, false, 0, 0},
      {"/I100", 0x10000, true, false, true, true, 3, 22},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(OpenPlayerWindow(320, 240, -1, -1, kStandard | c.flags)) << c.what;
    const DWORD style = static_cast<DWORD>(GetWindowLongA(playerWindow, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongA(playerWindow, GWL_EXSTYLE));
    EXPECT_EQ((style & WS_CAPTION) == WS_CAPTION, c.caption) << c.what;
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so a thin border shows as WS_BORDER alone
    // only without a caption. The /I1 row has both, and its thin border is not visible in these
    // bits.
    EXPECT_EQ((style & WS_CAPTION) == WS_BORDER, c.thinBorder && !c.caption) << c.what;
    EXPECT_EQ((exStyle & WS_EX_DLGMODALFRAME) != 0, c.dialogFrame) << c.what;
    EXPECT_EQ((exStyle & WS_EX_TOPMOST) != 0, c.topmost) << c.what;
    EXPECT_EQ(style & (WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX),
              WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX)
        << c.what;
    EXPECT_EQ(clientLeft, c.frameLeft) << c.what;
    EXPECT_EQ(clientTop, c.frameTop) << c.what;
    // The client area is 320x240 whatever the frame, so the frame is added around the video and
    // not taken from it.
    EXPECT_EQ(ClientSize().cx, 320) << c.what;
    EXPECT_EQ(ClientSize().cy, 240) << c.what;
    // An open window would be reused for the next row, so each row gets a new one. The SetUp after
    // the last row leaves the state that the framework's own TearDown expects.
    TearDown();
    SetUp();
  }
}

TEST_F(PlayerWindowTest, AlwaysOnTopStaysAboveOtherWindows) {
  ASSERT_TRUE(OpenPlayerWindow(320, 240, 100, 100, kStandard | WINDOW_TOPMOST));
  HWND other = MakeWindow(0, WS_POPUP | WS_VISIBLE, 90, 90, 400, 300);
  SetForegroundWindow(other);
  // HWND_TOP raises a normal window only to the top of the normal ones, below those that are
  // topmost.
  SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetTopWindow(nullptr), playerWindow);
}

TEST_F(PlayerWindowTest, HiddenCursorIsTheClassCursor) {
  // The cursor must be in the settings before the opening, as the check reads it from the window's
  // class.
  playerSettings.classCursor = LoadCursorA(appInstance, MAKEINTRESOURCEA(101));
  ASSERT_NE(playerSettings.classCursor, nullptr);
  ASSERT_TRUE(OpenPlayerWindow(320, 240, -1, -1, kStandard));
  EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongA(playerWindow, GCL_HCURSOR)), playerSettings.classCursor);
}

TEST_F(PlayerWindowTest, SystemMenuFollowsMinimiseAndRestore) {
  ASSERT_TRUE(OpenPlayerWindow(320, 240, -1, -1, kStandard));
  // The handle stands for the window's own menu, so it can be fetched once and shows later changes
  // too.
  HMENU menu = GetSystemMenu(playerWindow, FALSE);
  auto grey = [&](UINT position) { return (GetMenuState(menu, position, MF_BYPOSITION) & MF_GRAYED) != 0; };
  // Positions: 0 Restore, 1 Move, 2 Size, 3 Minimize, 4 Maximize.
  EXPECT_TRUE(grey(0));
  EXPECT_FALSE(grey(1));
  EXPECT_TRUE(grey(2));
  EXPECT_FALSE(grey(3));
  EXPECT_TRUE(grey(4));
  // The command is only queued here; Pump delivers it, so the state may be checked only after
  // that.
  InputSystemCommand(playerWindow, SC_MINIMIZE);
  Pump();
  EXPECT_TRUE(IsIconic(playerWindow));
  EXPECT_FALSE(grey(0));
  EXPECT_TRUE(grey(3));
  InputSystemCommand(playerWindow, SC_RESTORE);
  Pump();
  EXPECT_FALSE(IsIconic(playerWindow));
  EXPECT_TRUE(grey(0));
  EXPECT_FALSE(grey(3));
}

TEST_F(PlayerWindowTest, ModeRequestFromTheVideoType) {
  // The low part of the request follows the type: 22 gives 1, 23 gives 3 or with double buffering
  // 2, 24 gives 4 and 25 gives 5; 21 or no type gives 0, where double buffering changes nothing.
  // The options add bits on top: 0x80 without DirectDraw, 0x100 for smoothing and 0x200 for
  // interlacing, so type 22 without DirectDraw is 0x81.
  const struct {
    uint32_t flags;
    uint32_t request;
  } cases[] = {
      {0, 0},
      {22, 1},
      {23, 3},
      {23 | WINDOW_DOUBLE_BUFFER, 2},
      {24, 4},
      {25, 5},
      {21, 0},
      {WINDOW_DOUBLE_BUFFER, 0},
      {22 | WINDOW_NO_DIRECTDRAW, 0x81},
      {24 | WINDOW_SMOOTHING, 0x104},
      {23 | WINDOW_INTERLACED | WINDOW_DOUBLE_BUFFER, 0x202},
  };
  for (const auto& c : cases) EXPECT_EQ(DisplayModeRequest(c.flags), c.request) << c.flags;
}

TEST_F(PlayerWindowTest, VideoType320x200IsFullScreenDoubleBufferedWithB) {
  const struct {
    uint32_t flags;
    uint32_t mode;
  } cases[] = {{23, 3}, {23 | WINDOW_DOUBLE_BUFFER, 2}};
  for (const auto& c : cases) {
    ASSERT_TRUE(OpenPlayerWindow(320, 200, -1, -1, c.flags)) << c.flags;
    EXPECT_EQ(playerDisplay->mode, c.mode) << c.flags;
    EXPECT_TRUE(playerDisplay->fullScreen) << c.flags;
    // Full screen, the whole window is client area, also through the activation message.
    EXPECT_EQ(SendMessageA(playerWindow, WM_NCHITTEST, 0, MAKELONG(5000, 5000)), HTCLIENT);
    EXPECT_EQ(SendMessageA(playerWindow, 23160, WA_ACTIVE, 0), HTCLIENT);
    TearDown();
    SetUp();
  }
  ASSERT_TRUE(OpenPlayerWindow(320, 200, -1, -1, kStandard));
  // The point lies far off the 1024x768 screen. That a normal window answers HTNOWHERE shows that
  // HTCLIENT above came from the full-screen rule and not from the ordinary hit test.
  EXPECT_EQ(SendMessageA(playerWindow, WM_NCHITTEST, 0, MAKELONG(5000, 5000)), HTNOWHERE);
}

TEST_F(PlayerWindowTest, PaintsTheBufferAndRealisesItsPalette) {
  for (int depth : {32, 8}) {
    SetMode(640, 480, depth);
    ASSERT_TRUE(OpenPlayerWindow(320, 240, -1, -1, kStandard)) << depth;
    uint8_t palette[768] = {};
    palette[3 * 200] = 255;  // colour 200 is pure red
    SetDisplayPalette(playerDisplay, palette, 0);
    const LRESULT changed = SendMessageA(playerWindow, WM_QUERYNEWPALETTE, 0, 0);
    // Only the 8-bit screen has a palette to realise, so nothing is asked of the result at 32
    // bits.
    if (depth == 8) {
      EXPECT_GT(changed, 0);
    }
    // The message names the player itself as the window that changed the palette. Realising again
    // in answer to its own change could go on for ever, so it must return 0.
    EXPECT_EQ(SendMessageA(playerWindow, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(playerWindow), 0), 0);
    Fill(200);
    InvalidateRect(playerWindow, nullptr, FALSE);
    // Sends the paint message at once, so the screen can be read without a Pump.
    UpdateWindow(playerWindow);
    const POINT origin = ClientOrigin();
    // The expected red is converted for the current depth, so one check serves both screens.
    EXPECT_EQ(ScreenPixel(origin.x + 10, origin.y + 10), DesktopPixelFromColour(RGB(255, 0, 0))) << depth;
    TearDown();
    SetUp();
  }
}

TEST_F(PlayerWindowTest, ADisplayThatCannotOpenFailsTheOpening) {
  // First opening: the window made in the same call goes again.
  EXPECT_FALSE(OpenPlayerWindow(40000, 40000, -1, -1, kStandard));
  EXPECT_EQ(playerWindow, nullptr);
  EXPECT_EQ(playerDisplay, nullptr);
  EXPECT_EQ(windowIcon, nullptr);
  // Later opening: the window of the earlier file stays, without a buffer.
  ASSERT_TRUE(OpenPlayerWindow(320, 240, -1, -1, kStandard));
  HWND window = playerWindow;
  EXPECT_FALSE(OpenPlayerWindow(40000, 40000, -1, -1, kStandard));
  EXPECT_EQ(playerWindow, window);
  EXPECT_TRUE(IsWindow(window));
  // The old buffer is already gone when the larger one fails, so a window without a display is a
  // state that callers must expect.
  EXPECT_EQ(playerDisplay, nullptr);
  // The kept window gets a new buffer as soon as a size works again.
  ASSERT_TRUE(OpenPlayerWindow(320, 240, -1, -1, kStandard));
  EXPECT_EQ(playerWindow, window);
  EXPECT_NE(playerDisplay, nullptr);
}

TEST_F(PlayerWindowTest, StretchSizesAreWorkedOutOnceFromTheFirstVideo) {
  // Negative sizes are requests: -2 becomes twice the video's width, 320 for 160, and -1 the
  // height of the screen, 768.
  playerSettings.stretchWidth = -2;
  playerSettings.stretchHeight = -1;
  ASSERT_TRUE(OpenPlayerWindow(160, 120, -1, -1, kStandard));
  EXPECT_EQ(playerSettings.stretchWidth, 320);
  EXPECT_EQ(playerSettings.stretchHeight, 768);
  ASSERT_TRUE(OpenPlayerWindow(100, 100, -1, -1, kStandard));
  // Worked out again from a width of 100 it would be 200; the first result has replaced the
  // request.
  EXPECT_EQ(playerSettings.stretchWidth, 320);
}

TEST_F(PlayerWindowTest, KeysCloseButtonAndClicksReachTheDriver) {
  ASSERT_TRUE(OpenPlayerWindow(320, 240, -1, -1, kStandard));
  // F10 always arrives as a system key: 217 with Shift or Ctrl too, 247 with Alt.
  const struct {
    const char* event;
    int code;
  } cases[] = {
      {"key Escape", 27},  {"key .", 46},         {"key Alt+F4", 241},    {"close", 241},         {"key Space", 32},
      {"key Enter", 13},   {"key a", 'a'},        {"key Tab", 9},         {"key Shift+Tab", 137}, {"key F1", 208},
      {"key F10", 217},    {"key Shift+F1", 218}, {"key Shift+F10", 217}, {"key Ctrl+F1", 228},   {"key Ctrl+F10", 217},
      {"key Alt+F1", 238}, {"key Alt+F9", 246},   {"key Alt+F10", 247},   {"key PageUp", 161},    {"key Down", 168},
      {"key Insert", 173}, {"key Delete", 174},   {"key F11", -1},
  };
  // Function keys count up from 208 for F1, with 10 more for Shift, 20 for Ctrl and 30 for Alt; so
  // Alt+F4 is 208 + 30 + 3 = 241, the code that the close button gives as well.
  for (const auto& c : cases) {
    Script(std::string("0 ") + c.event + "\n");
    EXPECT_EQ(TakeKey(), c.code) << c.event;
    // One event may queue one code at most; a modifier that queued something of its own would show
    // here.
    EXPECT_EQ(TakeKey(), -1) << c.event;
  }
  EXPECT_TRUE(IsWindow(playerWindow));  // closing only queues 241

  // Compared with the count before, so clicks counted earlier do not matter.
  const uint32_t clicks = clickCount;
  Script("0 click\n");
  EXPECT_EQ(clickCount, clicks + 1);
  EXPECT_EQ(TakeKey(), -1);
}

TEST_F(PlayerWindowTest, KeyQueueHoldsSixtyFourOldestFirst) {
  // Keys 64 to 69 find the queue full and are dropped; the older ones are not overwritten.
  for (int i = 0; i < 70; ++i) QueueKey(static_cast<uint8_t>(i));
  EXPECT_EQ(keyQueueCount, 64);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(TakeKey(), i);
  EXPECT_EQ(TakeKey(), -1);
  // After being filled and emptied the queue must take keys again.
  QueueKey(27);
  EXPECT_EQ(TakeKey(), 27);
}

}  // namespace
