// Screen modes through ChangeDisplaySettingsA (found through the module table like the
// display code finds it), the work area, and the shell's "open" without a display.
#include <cstdio>
#include <cstring>
#include <string>

#include "tests/win32/desktop_fixture.h"

namespace {

class DesktopMode : public DesktopTest {};

using ChangeDisplaySettingsFn = LONG(WINAPI*)(DEVMODEA*, DWORD);

TEST_F(DesktopMode, ResolutionChangesAndComesBack) {
  // The mode the desktop started with.
  ASSERT_EQ(ChangeDisplaySettingsA(nullptr, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  const VirtualScreen before = *DesktopScreen();
  HWND w = MakeWindow(0, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  auto change =
      reinterpret_cast<ChangeDisplaySettingsFn>(GetProcAddress(LoadLibraryA("user32.dll"), "ChangeDisplaySettingsA"));
  ASSERT_NE(change, nullptr);
  // The display code's request: a 148-byte record with the width and height fields.
  DEVMODEA mode{};
  mode.dmSize = 148;
  mode.dmFields = 0x180000;
  mode.dmPelsWidth = 640;
  mode.dmPelsHeight = 400;
  ClearSeen();
  ASSERT_EQ(change(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 400);
  EXPECT_EQ(DesktopScreen()->depth, before.depth);
  const auto told = Seen(w, WM_DISPLAYCHANGE);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(LOWORD(told[0].lParam), 640);
  RECT work;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.right, 640);
  EXPECT_EQ(work.bottom, 400);
  // Sizes out of range are refused and change nothing; a test changes nothing either.
  mode.dmPelsWidth = 100000;
  EXPECT_EQ(change(&mode, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);
  mode.dmPelsWidth = 800;
  mode.dmPelsHeight = 600;
  EXPECT_EQ(change(&mode, CDS_TEST), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
  // Null returns to the mode the desktop started with.
  ASSERT_EQ(change(nullptr, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(DesktopScreen()->width, before.width);
  EXPECT_EQ(DesktopScreen()->height, before.height);
  EXPECT_EQ(DesktopScreen()->depth, before.depth);
}

TEST_F(DesktopMode, OptionalGdiEntriesComeFromTheModuleTable) {
  HMODULE gdi = LoadLibraryA("GDI32");
  ASSERT_NE(gdi, nullptr);
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(gdi, "CreateDIBSection")),
            reinterpret_cast<void*>(&CreateDIBSection));
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(gdi, "SetDIBColorTable")),
            reinterpret_cast<void*>(&SetDIBColorTable));
}

TEST_F(DesktopMode, WorkAreaCanBeNarrowed) {
  SetMode(800, 600, 16);
  RECT narrow{0, 0, 800, 572};
  ASSERT_TRUE(SystemParametersInfoA(0x002F, 0, &narrow, 0));
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(work.bottom, 572);
  RECT whole{0, 0, 0, 0};
  SystemParametersInfoA(0x002F, 0, &whole, 0);
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(work.bottom, 600);
}

TEST_F(DesktopMode, ShellOpenWithoutADisplayPrintsTheAddress) {
  ASSERT_TRUE(DesktopIsHeadless());
  testing::internal::CaptureStderr();
  const HINSTANCE opened =
      ShellExecuteA(nullptr, "open", "https://example.invalid/?from=vexoplw&ver=4.1e", nullptr, nullptr, SW_SHOW);
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_GT(reinterpret_cast<uintptr_t>(opened), 32u);
  EXPECT_EQ(printed, "[open] https://example.invalid/?from=vexoplw&ver=4.1e\n");
  // Only "open", and never an address that would read as an option.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, "print", "x", nullptr, nullptr, SW_SHOW)), 31u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, "open", "--help", nullptr, nullptr, SW_SHOW)), 2u);
}

}  // namespace
