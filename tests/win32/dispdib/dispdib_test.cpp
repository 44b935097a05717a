// DISPDIB: the full-screen window shows frames sent to it at the screen's size through the
// palette sent to it, in every depth, read back from the virtual screen; the direct-mode
// memory, drawn again only when it changed; input passed on to the owner; the end of the
// display.
#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/desktop/input_events.h"
#include "tests/support/temp_dir.h"
#include "tests/win32/desktop_fixture.h"

namespace {

// Laid out like a BITMAPINFO with a full colour table, 40 + 256 * 4 = 1064 bytes, so that it can
// be sent as one block.
struct Description {
  BITMAPINFOHEADER header;
  RGBQUAD colours[256];
};

// RGBQUAD starts with blue, then green, then red. Red is the index itself, so all 256 colours
// differ; index 5 gives blue 35, green 250, red 5.
RGBQUAD Colour(int i) {
  return {static_cast<BYTE>((i * 7) & 255), static_cast<BYTE>(255 - i), static_cast<BYTE>(i), 0};
}

class DisplayDib : public DesktopTest {
 protected:
  void TearDown() override {
    // This window is made without MakeWindow, so the base class does not know it. It goes first,
    // before the base destroys the player window that owns it.
    if (full_) DestroyWindow(full_);
    DesktopTest::TearDown();
  }
  // What the player does: load the module, find the class, open the window and begin.
  void Open(DWORD beginWord, LONG width, LONG height) {
    // Loading the module runs its entry, which registers the class.
    char commandLine[1] = {0};
    // The first word of the show parameter has to be 2; the second is the show command, here 0 for
    // hidden.
    WORD show[2] = {2, 0};
    LOADPARMS32 parameters{nullptr, commandLine, reinterpret_cast<LPSTR>(show), 0};
    // LoadModule reports success with a value above 31; smaller values are error codes.
    ASSERT_GE(LoadModule("DISPDIB.DLL", &parameters), 32u);
    WNDCLASSA wc;
    ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), "DisplayDibWindow", &wc));
    player_ = MakeWindow(0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200);
    // The small size is only a start; the window is stretched over the screen further down, once
    // the display has begun.
    full_ = CreateWindowExA(
        0, "DisplayDibWindow", "", WS_POPUP, 0, 0, 32, 32, player_, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(full_, nullptr);
    description_.header = {};
    description_.header.biSize = 40;
    description_.header.biWidth = width;
    description_.header.biHeight = height;
    description_.header.biPlanes = 1;
    description_.header.biBitCount = 8;
    // A ramp of blues that differs from Colour(i) at every index, so a display that missed the
    // later palette would fail the pixel checks.
    for (int i = 0; i < 256; ++i) description_.colours[i] = {static_cast<BYTE>(i), 0, 0, 0};
    ASSERT_TRUE(Send(beginWord, &description_, sizeof description_));
    // On Windows, minimising an owner hides the windows it owns, so the full-screen window is
    // sized and shown after this step.
    ShowWindow(player_, SW_MINIMIZE);
    const VirtualScreen* s = DesktopScreen();
    SetWindowPos(full_, HWND_TOPMOST, 0, 0, s->width, s->height, SWP_SHOWWINDOW);
    Pump();
  }
  LRESULT Send(DWORD word, const void* data, DWORD bytes) {
    // The fields are the word, the byte count and the data. SendMessageA returns only after the
    // receiver has answered, so the structure and data need to live no longer than this call.
    COPYDATASTRUCT copy = {word, bytes, const_cast<void*>(data)};
    return SendMessageA(full_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
  }
  void SendPalette(DWORD word) {
    // Works on a copy with the header given to Open, so Open has to come first and description_
    // keeps its blue ramp.
    Description palette = description_;
    for (int i = 0; i < 256; ++i) palette.colours[i] = Colour(i);
    ASSERT_TRUE(Send(word, &palette, sizeof palette));
  }
  // The screen shows picture (320 x lines, index at x, y) scaled to the whole screen.
  void ExpectShown(int lines, uint8_t (*index)(int x, int y)) {
    // Checks a grid of every seventh row and fifth column. Each screen point is scaled back to the
    // picture: at 640 x 480 with 240 lines, screen point (635, 476) reads picture point (317,
    // 238).
    const VirtualScreen* s = DesktopScreen();
    int mismatches = 0;
    for (int y = 0; y < s->height; y += 7) {
      for (int x = 0; x < s->width; x += 5) {
        RGBQUAD c = Colour(index(x * 320 / s->width, y * lines / s->height));
        // The comparison is made in the screen's own pixel values, which lets one check serve
        // every depth.
        uint32_t want = DesktopPixelFromColour(RGB(c.rgbRed, c.rgbGreen, c.rgbBlue));
        // Only real mismatches raise the count. The first four are reported singly, and the total
        // is checked after the loops.
        if (ScreenPixel(x, y) != want && ++mismatches < 5) {
          ADD_FAILURE() << "at " << x << "," << y << ": " << ScreenPixel(x, y) << " instead of " << want;
        }
      }
    }
    EXPECT_EQ(mismatches, 0);
  }

  HWND player_ = nullptr;
  HWND full_ = nullptr;
  // Filled by Open and without contents before that.
  Description description_;
};

// Wraps at 256: point (319, 239) gives 1036, stored as 12. Counting rows three times makes a
// flipped or shifted picture differ.
uint8_t Pattern(int x, int y) { return static_cast<uint8_t>(x + 3 * y); }

TEST_F(DisplayDib, FramesShowAtTheScreenSizeThroughThePaletteInEveryDepth) {
  struct Case {
    int width, height, depth;
  };
  const Case cases[] = {{640, 480, 32}, {800, 600, 16}, {1024, 768, 8}, {640, 480, 15}, {960, 720, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.depth);
    SetMode(c.width, c.height, c.depth);
    PALETTEENTRY desktopColours[256];
    // Copied after the mode change and before the display opens, because systemPalette is live and
    // the display will overwrite it.
    std::memcpy(desktopColours, DesktopScreen()->systemPalette, sizeof desktopColours);
    Open(0x8AD50400, 320, 240);  // bottom-up rows
    SendPalette(0x8AC50400);
    if (c.depth == 8) {
      // The full-screen display owns the whole palette, static entries included.
      for (int i : {0, 5, 100, 250, 255}) {
        // The static entries are normally the first and last ten, so 0, 5, 250 and 255 lie among
        // them and 100 lies outside.
        const PALETTEENTRY& e = DesktopScreen()->systemPalette[i];
        RGBQUAD want = Colour(i);
        EXPECT_EQ(e.peRed, want.rgbRed) << i;
        EXPECT_EQ(e.peGreen, want.rgbGreen) << i;
        EXPECT_EQ(e.peBlue, want.rgbBlue) << i;
      }
    }
    std::vector<uint8_t> frame(320 * 240);
    // The frame's first row is the bottom line of the picture, so row 0 is filled with Pattern(x,
    // 239).
    for (int row = 0; row < 240; ++row) {
      for (int x = 0; x < 320; ++x) frame[row * 320 + x] = Pattern(x, 239 - row);
    }
    ASSERT_TRUE(Send(0x0A500401, frame.data(), static_cast<DWORD>(frame.size())));
    ExpectShown(240, Pattern);
    // The end gives the system its colours back.
    PALETTEENTRY before = DesktopScreen()->systemPalette[100];
    ShowWindow(full_, SW_HIDE);
    SendMessageA(full_, 0x402, 0, 0);
    if (c.depth == 8) {
      // Entry 100 must differ from its value during the display, which proves that the end changed
      // something. Three bytes are compared so that peFlags stays out of it.
      EXPECT_NE(std::memcmp(&before, &DesktopScreen()->systemPalette[100], 3), 0);
      for (int i = 0; i < 256; ++i)
        EXPECT_EQ(std::memcmp(&desktopColours[i], &DesktopScreen()->systemPalette[i], 3), 0) << i;
    }
    DestroyWindow(full_);
    // Cleared so that TearDown does not destroy the window a second time; the next case opens its
    // own. The player windows of all cases stay listed until TearDown.
    full_ = nullptr;
  }
}

// Bands 16 columns wide and 20 rows high, with indices from 0 to 160 inside the 180 rows of the
// frame.
uint8_t Stripes(int x, int y) { return static_cast<uint8_t>(y < 180 ? (x / 16) * 8 + y / 20 : 0); }

TEST_F(DisplayDib, AShortTopDownFrameLeavesTheRestBlack) {
  // Exactly twice 320 x 200, so picture point (x, y) covers the screen from (2x, 2y).
  SetMode(640, 400, 32);
  Open(0x8AD10400, 320, -180);  // 320 x 200 display, 180 top-down rows
  SendPalette(0x8AC10400);
  std::vector<uint8_t> frame(320 * 180);
  for (int y = 0; y < 180; ++y) {
    for (int x = 0; x < 320; ++x) frame[y * 320 + x] = Stripes(x, y);
  }
  // Sent in full, and cut short: only what was sent is taken.
  ASSERT_TRUE(Send(0x0A500401, frame.data(), static_cast<DWORD>(frame.size())));
  const uint32_t black = DesktopPixelFromColour(RGB(0, 0, 0));
  EXPECT_EQ(ScreenPixel(300, 390), black);
  // Screen point (300, 180) is picture point (150, 90), with index 9 * 8 + 4 = 76.
  RGBQUAD c = Colour(Stripes(150, 90));
  EXPECT_EQ(ScreenPixel(300, 180), DesktopPixelFromColour(RGB(c.rgbRed, c.rgbGreen, c.rgbBlue)));
  std::vector<uint8_t> half(frame.begin(), frame.begin() + 320 * 90);
  std::fill(half.begin(), half.end(), 7);
  ASSERT_TRUE(Send(0x0A500401, half.data(), static_cast<DWORD>(half.size())));
  RGBQUAD seven = Colour(7);
  EXPECT_EQ(ScreenPixel(300, 100), DesktopPixelFromColour(RGB(seven.rgbRed, seven.rgbGreen, seven.rgbBlue)));
  RGBQUAD kept = Colour(Stripes(150, 125));
  EXPECT_EQ(ScreenPixel(300, 250), DesktopPixelFromColour(RGB(kept.rgbRed, kept.rgbGreen, kept.rgbBlue)));
  // Unknown words and bad headers are refused.
  EXPECT_FALSE(Send(0x12345678, frame.data(), 16));
  Description bad = description_;
  bad.header.biBitCount = 16;
  EXPECT_FALSE(Send(0x8AD10400, &bad, sizeof bad));
  // A hundred bytes cannot hold the 1064 of a header with its colour table.
  EXPECT_FALSE(Send(0x8AC10400, &bad, 100));
}

// Runs from 0 to 129, at the bottom right corner, without wrapping.
uint8_t Diagonal(int x, int y) { return static_cast<uint8_t>((x + y) / 4); }

TEST_F(DisplayDib, TheDirectModeMemoryShowsWithoutFrames) {
  SetMode(640, 400, 16);
  BYTE* memory = DisplayDibDirectMemory();
  ASSERT_NE(memory, nullptr);
  // Asking again must give the same block, since a caller may keep the pointer while the display
  // runs.
  EXPECT_EQ(DisplayDibDirectMemory(), memory);
  Open(0x8AD10400, 320, 200);
  SendPalette(0x8AC10400);
  // One palette index per byte, 320 bytes to a row, the top row first.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) memory[y * 320 + x] = Diagonal(x, y);
  }
  // The refresh comes through the window's messages.
  RGBQUAD c = Colour(Diagonal(319, 199));
  const uint32_t want = DesktopPixelFromColour(RGB(c.rgbRed, c.rgbGreen, c.rgbBlue));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  // Waits for the corner that the loops above wrote last. The time limit only ends the wait;
  // ExpectShown then reports a picture that never came.
  while (ScreenPixel(639, 399) != want && std::chrono::steady_clock::now() < deadline) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ExpectShown(200, Diagonal);
  // Leaves no picture behind in the memory for later tests of the same process.
  std::memset(memory, 0, 320 * 200);
}

// Skips names that begin with a dot, which leaves out the entries for the directory itself and its
// parent. A directory that cannot be opened counts as empty.
size_t FilesIn(const std::string& directory) {
  size_t count = 0;
  if (DIR* d = opendir(directory.c_str())) {
    while (dirent* e = readdir(d)) count += e->d_name[0] != '.';
    closedir(d);
  }
  return count;
}

TEST_F(DisplayDib, TheDirectModeMemoryIsPresentedOnlyWhenItChanges) {
  TempDir temp;
  const std::string directory = temp.path();
  ASSERT_FALSE(directory.empty());
  // The files that appear in this directory serve as the count of presents.
  setenv("VEXO_CAPTURE_SCREEN", directory.c_str(), 1);
  SetMode(640, 400, 32);
  BYTE* memory = DisplayDibDirectMemory();
  std::memset(memory, 0, 320 * 200);
  Open(0x8AD10400, 320, 200);
  SendPalette(0x8AC10400);
  // Keeps dispatching while it waits; the refresh arrives as window messages, so sleeping alone
  // would hold it back.
  auto pumpFor = [this](int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  };
  pumpFor(100);
  // Taken after the opening's own presents have had time to finish, as the baseline for the counts
  // below.
  const size_t settled = FilesIn(directory);
  pumpFor(200);  // a dozen refresh ticks over unchanged memory
  EXPECT_EQ(FilesIn(directory), settled);
  // Picture point (160, 100) shows at screen point (320, 200), twice as large. A single changed
  // byte has to be enough for a new present.
  memory[100 * 320 + 160] = 77;
  const RGBQUAD c = Colour(77);
  const uint32_t want = DesktopPixelFromColour(RGB(c.rgbRed, c.rgbGreen, c.rgbBlue));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (ScreenPixel(320, 200) != want && std::chrono::steady_clock::now() < deadline) pumpFor(5);
  EXPECT_EQ(ScreenPixel(320, 200), want);
  pumpFor(100);
  EXPECT_GE(FilesIn(directory), settled + 1);
  EXPECT_LE(FilesIn(directory), settled + 2);  // the picture and, at most, one present racing it
  // Later tests must not write captures into the temporary directory.
  unsetenv("VEXO_CAPTURE_SCREEN");
  std::memset(memory, 0, 320 * 200);
}

TEST_F(DisplayDib, KeysClicksAndCloseRequestsReachTheOwner) {
  SetMode(640, 480, 32);
  // Answering WM_CLOSE keeps the default procedure from destroying the player window. The result
  // set for other messages is ignored, because the answer for them is false.
  handler_ = [](HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
    *result = 0;
    return message == WM_CLOSE;  // the player decides; here it stays open
  };
  Open(0x8AD50400, 320, 240);
  // Keyboard input goes to the window with the focus, so the key counts below test the passing on
  // only if this window has it.
  ASSERT_EQ(GetFocus(), full_);
  ClearSeen();
  InputKey(VK_ESCAPE, true);
  InputKey(VK_ESCAPE, false);
  InputKey(VK_SPACE, true);
  InputKey(VK_SPACE, false);
  // This key and Return are pressed but not released, hence four key-down messages and two key-up
  // messages below.
  InputKey(VK_OEM_PERIOD, true);
  InputKey(VK_RETURN, true);
  InputMouseButton(100, 90, false, true);
  InputMouseButton(100, 90, false, false);
  Pump();
  const auto downs = Seen(player_, WM_KEYDOWN);
  ASSERT_EQ(downs.size(), 4u);
  EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>(VK_ESCAPE));
  EXPECT_EQ(downs[1].wParam, static_cast<WPARAM>(VK_SPACE));
  EXPECT_EQ(downs[2].wParam, static_cast<WPARAM>(VK_OEM_PERIOD));
  EXPECT_EQ(downs[3].wParam, static_cast<WPARAM>(VK_RETURN));
  EXPECT_EQ(Seen(player_, WM_KEYUP).size(), 2u);
  // One character for each key pressed; a key translated both before and after being passed on
  // would give more.
  EXPECT_EQ(Seen(player_, WM_CHAR).size(), 4u);
  const auto ups = Seen(player_, WM_LBUTTONUP);
  ASSERT_EQ(ups.size(), 1u);
  // The full-screen window starts at the screen's origin, so the point must arrive unchanged
  // although the player window lies elsewhere.
  EXPECT_EQ(GET_X_LPARAM(ups[0].lParam), 100);
  EXPECT_EQ(GET_Y_LPARAM(ups[0].lParam), 90);
  EXPECT_EQ(Seen(player_, WM_LBUTTONDOWN).size(), 1u);
  EXPECT_EQ(GetFocus(), full_);

  // Alt+F4 and the close command of the real display both end in the owner's WM_CLOSE.
  ClearSeen();
  InputKey(VK_MENU, true);
  InputKey(VK_F4, true);
  // F4 is released while Alt is still down. The two system key-downs expected below are Alt itself
  // and F4.
  InputKey(VK_F4, false);
  InputKey(VK_MENU, false);
  Pump();
  EXPECT_EQ(Seen(player_, WM_SYSKEYDOWN).size(), 2u);
  EXPECT_EQ(Seen(player_, WM_CLOSE).size(), 1u);
  ClearSeen();
  InputSystemCommand(full_, SC_CLOSE);
  Pump();
  EXPECT_EQ(Seen(player_, WM_CLOSE).size(), 1u);
  // Both windows survive, since the handler answered each WM_CLOSE.
  EXPECT_TRUE(IsWindow(full_));
  EXPECT_TRUE(IsWindow(player_));
}

}  // namespace
