#pragma once
// A window class whose procedure records every message, and a fixture that makes windows
// of it on a headless desktop in a chosen screen mode and destroys them afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/desktop/desktop.h"
#include "platform/win32/win32.h"

struct SeenMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool shiftDown;  // GetKeyState while the procedure ran
  bool ctrlDown;
};

class DesktopTest : public ::testing::Test {
 protected:
  // Screen mode for the test (0: leave it); 8-bit screens start with a fresh system palette.
  void SetMode(int width, int height, int depth);
  HWND MakeWindow(DWORD exStyle, DWORD style, int x, int y, int w, int h, HWND owner = nullptr);
  // Takes every waiting message through TranslateMessage and DispatchMessageA.
  void Pump();
  std::vector<SeenMessage> Seen(HWND window, UINT message) const;
  void ClearSeen() { seen_.clear(); }

  void SetUp() override;
  void TearDown() override;

  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static DesktopTest* current_;
  // Optional handling before the default procedure; answers true when it produced *result.
  std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> handler_;
  std::vector<SeenMessage> seen_;
  std::vector<HWND> windows_;
};

// An environment assignment for a child process that opens a real display: the leak
// checker of sanitizer builds leaves alone what the system's D-Bus library keeps.
std::string DisplayChildEnvironment();

// The screen's pixel value at a point, read straight from its memory.
uint32_t ScreenPixel(int x, int y);
