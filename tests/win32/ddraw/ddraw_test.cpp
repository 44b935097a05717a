// DirectDraw: the primary surface is the virtual screen memory in every depth; locks,
// losing and restoring the surface, the faults tests rely on, the module table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/win32/ddraw/ddraw_faults.h"
#include "tests/win32/desktop_fixture.h"

namespace {

// Tests what the DirectDraw object and its primary surface report against the virtual screen that
// DesktopScreen() describes. A test picks a mode, gets the object and surface through Open, then
// locks through LockAll and compares addresses, formats or error codes. Both interface pointers
// stay in the fixture, so TearDown can release them even when a test stops at a failed assertion.
// Faults set through SetDirectDrawFaults outlast the call that sets them, so TearDown puts the
// defaults back.
class DirectDraw : public DesktopTest {
 protected:
  // The surface goes before the object that created it. Either pointer may still be null, as dd_
  // is after a refused DirectDrawCreate.
  void TearDown() override {
    if (surface_) surface_->Release();
    if (dd_) dd_->Release();
    SetDirectDrawFaults(DirectDrawFaults());
    DesktopTest::TearDown();
  }
  // The object at the normal level and its primary surface, as the player sets them up.
  void Open() {
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd_, nullptr), DD_OK);
    // The level has to be set before CreateSurface, which otherwise answers
    // DDERR_NOCOOPERATIVELEVELSET.
    ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
    DDSURFACEDESC desc = {};
    desc.dwSize = DDSURFACEDESC_SIZE_32;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    ASSERT_EQ(dd_->CreateSurface(&desc, &surface_, nullptr), DD_OK);
  }
  // Locks the whole surface, since the rectangle is null. The descriptor is cleared first, so
  // values from an earlier lock can't satisfy a check. The result is returned, not asserted,
  // because several tests expect the lock to fail.
  HRESULT LockAll(DDSURFACEDESC* desc) {
    std::memset(desc, 0, sizeof *desc);
    desc->dwSize = DDSURFACEDESC_SIZE_32;
    desc->dwFlags = DDSD_CAPS;
    desc->ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    return surface_->Lock(nullptr, desc, DDLOCK_WAIT, nullptr);
  }

  HWND window_ = nullptr;
  IDirectDraw* dd_ = nullptr;
  IDirectDrawSurface* surface_ = nullptr;
};

TEST_F(DirectDraw, ThePrimarySurfaceIsTheScreenInEveryDepth) {
  struct Case {
    int depth;
    DWORD bits, flags, red, green, blue;
  };
  // A 15-bit screen still reports 16 bits a pixel; its masks tell it from the 16-bit one, with
  // green 0x3E0 (5 bits) against 0x7E0 (6 bits). At 8 bits the masks are zero because a pixel is a
  // palette index.
  const Case cases[] = {
      {8, 8, DDPF_RGB | DDPF_PALETTEINDEXED8, 0, 0, 0},
      {15, 16, DDPF_RGB, 0x7C00, 0x3E0, 0x1F},
      {16, 16, DDPF_RGB, 0xF800, 0x7E0, 0x1F},
      {24, 24, DDPF_RGB, 0xFF0000, 0xFF00, 0xFF},
      {32, 32, DDPF_RGB, 0xFF0000, 0xFF00, 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << "-bit screen");
    SetMode(640, 480, c.depth);
    Open();
    DDCAPS driver = {}, emulation = {};
    // GetCaps looks at dwSize, so it must be filled in first; the last fixture test has a size of
    // 200 refused.
    driver.dwSize = emulation.dwSize = 316;
    ASSERT_EQ(dd_->GetCaps(&driver, &emulation), DD_OK);
    EXPECT_EQ(driver.dwCaps & DDCAPS_BANKSWITCHED, 0u);
    DDPIXELFORMAT format = {};
    format.dwSize = 32;
    // Goes in as plain DDPF_RGB, yet the 8-bit case expects the palette flag as well, so the call
    // must write the flags itself.
    format.dwFlags = DDPF_RGB;
    ASSERT_EQ(surface_->GetPixelFormat(&format), DD_OK);
    EXPECT_EQ(format.dwRGBBitCount, c.bits);
    EXPECT_EQ(format.dwFlags, c.flags);
    EXPECT_EQ(format.dwRBitMask, c.red);
    EXPECT_EQ(format.dwGBitMask, c.green);
    EXPECT_EQ(format.dwBBitMask, c.blue);

    DDSURFACEDESC desc;
    ASSERT_EQ(LockAll(&desc), DD_OK);
    const VirtualScreen* screen = DesktopScreen();
    EXPECT_EQ(desc.lpSurface, screen->pixels);
    EXPECT_EQ(desc.lPitch, screen->pitch);
    EXPECT_EQ(desc.dwWidth, 640u);
    EXPECT_EQ(desc.dwHeight, 480u);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, c.bits);
    // What is written through the surface is the screen's content.
    uint32_t value = c.depth == 8 ? 0x2A : 0x1234 & (c.red | c.green | c.blue);
    // Row 100, column 200: with 2 bytes a pixel that is 100 pitches plus 400 bytes. ScreenPixel
    // below takes the same position as x, y.
    uint8_t* at = static_cast<uint8_t*>(desc.lpSurface) + 100 * desc.lPitch + 200 * screen->bytesPerPixel;
    std::memcpy(at, &value, static_cast<size_t>(screen->bytesPerPixel));
    ASSERT_EQ(surface_->Unlock(desc.lpSurface), DD_OK);
    EXPECT_EQ(ScreenPixel(200, 100), value);
    // The next depth calls Open again, and the pointers are cleared so that TearDown doesn't
    // release them a second time after the last one.
    surface_->Release();
    surface_ = nullptr;
    dd_->Release();
    dd_ = nullptr;
  }
}

TEST_F(DirectDraw, ALostSurfaceLocksAgainAfterRestore) {
  SetMode(640, 480, 16);
  Open();
  DDSURFACEDESC desc;
  LoseDirectDrawSurfaces();
  // Compared as a number, which pins the value itself; the mode change below compares with the
  // named constant.
  EXPECT_EQ(surface_->IsLost(), static_cast<HRESULT>(0x887601C2));
  EXPECT_EQ(LockAll(&desc), static_cast<HRESULT>(0x887601C2));
  ASSERT_EQ(surface_->Restore(), DD_OK);
  EXPECT_EQ(surface_->IsLost(), DD_OK);
  ASSERT_EQ(LockAll(&desc), DD_OK);
  ASSERT_EQ(surface_->Unlock(nullptr), DD_OK);
  // A mode change loses it too; it comes back only in its own mode, at the new memory.
  SetMode(800, 600, 16);
  EXPECT_EQ(LockAll(&desc), DDERR_SURFACELOST);
  EXPECT_EQ(surface_->Restore(), DDERR_WRONGMODE);
  SetMode(640, 480, 16);
  ASSERT_EQ(surface_->Restore(), DD_OK);
  ASSERT_EQ(LockAll(&desc), DD_OK);
  EXPECT_EQ(desc.lpSurface, DesktopScreen()->pixels);
  surface_->Unlock(nullptr);
}

TEST_F(DirectDraw, FaultsReachTheCallersFallbacks) {
  SetMode(640, 480, 8);
  DirectDrawFaults faults;
  faults.createError = DDERR_NODIRECTDRAWHW;
  SetDirectDrawFaults(faults);
  EXPECT_EQ(DirectDrawCreate(nullptr, &dd_, nullptr), DDERR_NODIRECTDRAWHW);
  EXPECT_EQ(dd_, nullptr);
  // Starting again from default faults drops createError, without which Open could not create the
  // object.
  faults = DirectDrawFaults();
  faults.bankSwitched = true;
  faults.cannotLock = true;
  SetDirectDrawFaults(faults);
  Open();
  DDCAPS driver = {}, emulation = {};
  driver.dwSize = emulation.dwSize = 316;
  ASSERT_EQ(dd_->GetCaps(&driver, &emulation), DD_OK);
  EXPECT_EQ(driver.dwCaps & DDCAPS_BANKSWITCHED, static_cast<DWORD>(DDCAPS_BANKSWITCHED));
  DDSURFACEDESC desc;
  EXPECT_EQ(LockAll(&desc), static_cast<HRESULT>(0x887601B3));
}

TEST_F(DirectDraw, RefusesWhatItDoesNotOffer) {
  SetMode(640, 480, 32);
  ASSERT_EQ(DirectDrawCreate(nullptr, &dd_, nullptr), DD_OK);
  DDSURFACEDESC desc = {};
  desc.dwSize = DDSURFACEDESC_SIZE_32;
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  EXPECT_EQ(dd_->CreateSurface(&desc, &surface_, nullptr), DDERR_NOCOOPERATIVELEVELSET);
  // A null window is refused for the exclusive level but accepted for the normal one on the next
  // line.
  EXPECT_EQ(dd_->SetCooperativeLevel(nullptr, DDSCL_EXCLUSIVE), DDERR_INVALIDPARAMS);
  ASSERT_EQ(dd_->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
  // One field is spoilt at a time and then put right, so each refusal has a single cause.
  desc.dwSize = 100;
  EXPECT_EQ(dd_->CreateSurface(&desc, &surface_, nullptr), DDERR_INVALIDPARAMS);
  desc.dwSize = DDSURFACEDESC_SIZE_32;
  desc.ddsCaps.dwCaps = 0x40;  // an off-screen surface
  EXPECT_EQ(dd_->CreateSurface(&desc, &surface_, nullptr), DDERR_UNSUPPORTED);
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  ASSERT_EQ(dd_->CreateSurface(&desc, &surface_, nullptr), DD_OK);
  IDirectDrawSurface* second = nullptr;
  EXPECT_EQ(dd_->CreateSurface(&desc, &second, nullptr), DDERR_PRIMARYSURFACEALREADYEXISTS);
  DDCAPS small = {};
  small.dwSize = 200;
  EXPECT_EQ(dd_->GetCaps(&small, nullptr), DDERR_INVALIDPARAMS);
  EXPECT_EQ(surface_->Unlock(nullptr), DDERR_NOTLOCKED);
  // A locked rectangle starts at its own corner; a second lock waits for the unlock.
  RECT rect = {10, 20, 30, 40};
  DDSURFACEDESC locked = {};
  locked.dwSize = DDSURFACEDESC_SIZE_32;
  ASSERT_EQ(surface_->Lock(&rect, &locked, DDLOCK_WAIT, nullptr), DD_OK);
  // 20 rows down and 10 pixels of 4 bytes across, so 40 bytes into that row.
  EXPECT_EQ(locked.lpSurface, DesktopScreen()->pixels + 20 * DesktopScreen()->pitch + 10 * 4);
  EXPECT_EQ(surface_->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
  ASSERT_EQ(surface_->Unlock(nullptr), DD_OK);
  // The top left corner is on the 640x480 screen, but the right and bottom edges (700, 500) are
  // beyond it. The surface is unlocked by now, so the refusal is about the rectangle and not a
  // busy surface.
  RECT outside = {600, 400, 700, 500};
  EXPECT_EQ(surface_->Lock(&outside, &locked, DDLOCK_WAIT, nullptr), DDERR_INVALIDPARAMS);
}

// The variable takes effect at the next load, even though the module was found just before. The
// entry "ddraw" matches DDRAW.DLL without regard to case or extension. It is unset at both ends,
// so neither the caller's environment nor this test affects other loads.
TEST(DirectDrawModule, IsFoundByNameUnlessMissing) {
  unsetenv("VEXO_MISSING");
  HMODULE ddraw = LoadLibraryA("DDRAW.DLL");
  ASSERT_NE(ddraw, nullptr);
  EXPECT_EQ(GetProcAddress(ddraw, "DirectDrawCreate"), reinterpret_cast<FARPROC>(&DirectDrawCreate));
  setenv("VEXO_MISSING", "ddraw", 1);
  EXPECT_EQ(LoadLibraryA("DDRAW.DLL"), nullptr);
  unsetenv("VEXO_MISSING");
}

}  // namespace
