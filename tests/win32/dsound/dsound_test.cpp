// DirectSound over the virtual device: creation and its failures, the primary buffer,
// moving cursors of a looping buffer, locks across the wrap, stop and restart, controls.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/win32/sound_test_support.h"

namespace {

using namespace soundtest;

// Only a handle that is not null; no window stands behind it.
HWND FakeWindow() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000)); }

class DirectSound : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(device_.ok());
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds_, nullptr), DS_OK);
    ASSERT_NE(ds_, nullptr);
  }
  void TearDown() override {
    // Either pointer may be null, after a failed creation or when a test has released the object
    // itself.
    if (buffer_) buffer_->Release();
    if (ds_) ds_->Release();
  }
  HRESULT Create(DWORD flags, DWORD bytes, const WAVEFORMATEX* format, DWORD size = DSBUFFERDESC_SIZE_V1) {
    // The description takes a pointer to a format that is not const, so it gets a local copy.
    // Without a format the pointer stays null, which some tests need.
    WAVEFORMATEX f = format ? *format : WAVEFORMATEX{};
    DSBUFFERDESC desc = {};
    desc.dwSize = size;
    desc.dwFlags = flags;
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = format ? &f : nullptr;
    if (buffer_) buffer_->Release();
    // Cleared before the new attempt, so a failed creation leaves null and TearDown cannot release
    // the old buffer again. Pointers locked in the old buffer are no longer valid.
    buffer_ = nullptr;
    return ds_->CreateSoundBuffer(&desc, &buffer_, nullptr);
  }

  // As a member it exists before SetUp creates the DirectSound object and is destroyed after
  // TearDown has released it.
  VirtualDevice device_;
  IDirectSound* ds_ = nullptr;
  IDirectSoundBuffer* buffer_ = nullptr;
};

// The driver's secondary buffer: half a second of 22050 Hz 16-bit stereo.
const WAVEFORMATEX kFormat = PcmFormat(22050, 2, 16);
// 11264 frames of 4 bytes, about 511 ms at 88200 bytes per second.
constexpr DWORD kBytes = 45056;
constexpr DWORD kFlags = DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;

TEST(DirectSoundCreate, FailsWithoutADeviceOrWhenTold) {
  VirtualDevice device;
  // Starts as a pointer that is not null, so that the check below sees the failing call clear it.
  IDirectSound* ds = reinterpret_cast<IDirectSound*>(1);
  // Merely something other than null to ask for aggregation; there is no object behind it to call.
  IUnknown* outer = reinterpret_cast<IUnknown*>(&ds);
  EXPECT_EQ(DirectSoundCreate(nullptr, &ds, outer), DSERR_NOAGGREGATION);
  EXPECT_EQ(ds, nullptr);
  EXPECT_EQ(DirectSoundCreate(nullptr, nullptr, nullptr), DSERR_INVALIDPARAM);
  SoundFaults faults;
  faults.directSoundCreateError = DSERR_ALLOCATED;
  SetSoundFaults(faults);
  EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_ALLOCATED);
  // Takes the fault away again, so that the next failure comes from the missing backend alone.
  SetSoundFaults(SoundFaults());
  SoundDeviceSettings none;
  none.backend = SoundBackend::none;
  ASSERT_TRUE(ConfigureSoundDevice(none));
  EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
}

TEST_F(DirectSound, CooperativeLevelAndThePrimaryBuffer) {
  EXPECT_EQ(ds_->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DSERR_INVALIDPARAM);
  // The cooperative levels run from 1 to 4.
  EXPECT_EQ(ds_->SetCooperativeLevel(FakeWindow(), 9), DSERR_INVALIDPARAM);
  // The primary buffer: no size, no format.
  WAVEFORMATEX format = kFormat;
  // Each of these two calls breaks one rule: the first gives a size, the second a format.
  EXPECT_EQ(Create(DSBCAPS_PRIMARYBUFFER, 4096, nullptr), DSERR_INVALIDPARAM);
  EXPECT_EQ(Create(DSBCAPS_PRIMARYBUFFER, 0, &format), DSERR_INVALIDPARAM);
  ASSERT_EQ(Create(DSBCAPS_PRIMARYBUFFER, 0, nullptr), DS_OK);
  // The same call fails before the priority level is set and succeeds after it, so the order of
  // these steps is the test.
  EXPECT_EQ(buffer_->SetFormat(&format), DSERR_PRIOLEVELNEEDED);
  ASSERT_EQ(ds_->SetCooperativeLevel(FakeWindow(), DSSCL_PRIORITY), DS_OK);
  EXPECT_EQ(buffer_->SetFormat(&format), DS_OK);
  // The primary buffer plays only with the looping flag.
  EXPECT_EQ(buffer_->Play(0, 0, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer_->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  void *p1, *p2;
  DWORD n1, n2;
  // The priority level is not enough to lock the primary buffer; that takes the higher
  // write-primary level.
  EXPECT_EQ(buffer_->Lock(0, 4, &p1, &n1, &p2, &n2, 0), DSERR_PRIOLEVELNEEDED);
  // Asking again gives the same primary buffer.
  IDirectSoundBuffer* again = nullptr;
  DSBUFFERDESC desc = {DSBUFFERDESC_SIZE_V1, DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
  ASSERT_EQ(ds_->CreateSoundBuffer(&desc, &again, nullptr), DS_OK);
  EXPECT_EQ(again, buffer_);
  // The second request added a reference to the same buffer. Release answers the count that
  // remains, which is the one held by buffer_.
  EXPECT_EQ(again->Release(), 1u);
  SoundFaults faults;
  faults.cooperativeLevelError = DSERR_ALLOCATED;
  SetSoundFaults(faults);
  EXPECT_EQ(ds_->SetCooperativeLevel(FakeWindow(), DSSCL_PRIORITY), DSERR_ALLOCATED);
}

TEST_F(DirectSound, SecondaryBufferCreationChecksItsDescription) {
  WAVEFORMATEX bad = kFormat;
  // Two channels of 16 bits make a block of 4 bytes, so 3 contradicts the rest of the format.
  bad.nBlockAlign = 3;
  // 50 Hz lies under DirectSound's lowest rate of 100 Hz.
  WAVEFORMATEX slow = PcmFormat(50, 1, 8);
  EXPECT_EQ(Create(kFlags, kBytes, &kFormat), DS_OK);
  EXPECT_EQ(Create(kFlags, kBytes, &kFormat, sizeof(DSBUFFERDESC)), DS_OK);
  // Both the short and the full size of the description are accepted above; 36 matches neither.
  EXPECT_EQ(Create(kFlags, kBytes, &kFormat, 36), DSERR_INVALIDPARAM);
  EXPECT_EQ(Create(kFlags, kBytes, nullptr), DSERR_INVALIDPARAM);
  EXPECT_EQ(Create(kFlags, kBytes, &bad), DSERR_BADFORMAT);
  EXPECT_EQ(Create(kFlags, kBytes, &slow), DSERR_BADFORMAT);
  // Two bytes are less than one frame of 4 bytes, and the next call asks for one byte more than
  // the largest size.
  EXPECT_EQ(Create(kFlags, 2, &kFormat), DSERR_INVALIDPARAM);
  EXPECT_EQ(Create(kFlags, DSBSIZE_MAX + 1, &kFormat), DSERR_INVALIDPARAM);
  // Faults: the global-focus flag refused (a retry without it succeeds), every creation failing.
  SoundFaults faults;
  faults.refuseGlobalFocus = true;
  SetSoundFaults(faults);
  EXPECT_EQ(Create(kFlags, kBytes, &kFormat), DSERR_INVALIDPARAM);
  EXPECT_EQ(Create(kFlags & ~DSBCAPS_GLOBALFOCUS, kBytes, &kFormat), DS_OK);
  faults.createBufferError = DSERR_OUTOFMEMORY;
  SetSoundFaults(faults);
  // Asks without the global-focus flag, which is still refused, so the error can only be the one
  // set for every creation.
  EXPECT_EQ(Create(DSBCAPS_GETCURRENTPOSITION2, kBytes, &kFormat), DSERR_OUTOFMEMORY);
  EXPECT_EQ(buffer_, nullptr);
}

TEST_F(DirectSound, CursorsMoveWithTheDeviceAndWrapWhileLooping) {
  ASSERT_EQ(Create(kFlags, kBytes, &kFormat), DS_OK);
  // Starting from 1 shows that the call really writes the zeros.
  DWORD play = 1, write = 1;
  ASSERT_EQ(buffer_->GetCurrentPosition(&play, &write), DS_OK);
  EXPECT_EQ(play, 0u);
  EXPECT_EQ(write, 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Either cursor may be left out by passing null.
  buffer_->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 0u);  // a stopped buffer does not move

  ASSERT_EQ(buffer_->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  DWORD status = 0;
  buffer_->GetStatus(&status);
  EXPECT_EQ(status, static_cast<DWORD>(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
  double start = NowMs();
  uint64_t travelled = 0;
  DWORD last = 0;
  bool wrapped = false;
  // Longer than the 511 ms of the buffer, so a cursor at the right speed must wrap at least once.
  while (NowMs() - start < 800) {
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    ASSERT_EQ(buffer_->GetCurrentPosition(&play, &write), DS_OK);
    ASSERT_LT(play, kBytes);
    ASSERT_LT(write, kBytes);
    EXPECT_EQ(play % 4, 0u);
    // The write cursor leads the play cursor by at most a few milliseconds.
    DWORD lead = (write + kBytes - play) % kBytes;
    // 88200 / 50 is 1764 bytes, or 20 ms. Adding the buffer size before subtracting keeps the
    // unsigned lead right across the wrap: write 100 and play 45000 give 156.
    EXPECT_LE(lead, 88200u / 50) << "lead " << lead;
    if (play < last) wrapped = true;
    // Adds up the distance across wraps: from 45000 to 200 is 256 bytes. It holds only while polls
    // come less than one buffer length apart, which the short sleep provides for.
    travelled += (play + kBytes - last) % kBytes;
    last = play;
  }
  double elapsed = NowMs() - start;
  EXPECT_TRUE(wrapped);
  // 88200 bytes per second, as far as the clock went.
  EXPECT_NEAR(travelled / (elapsed / 1000.0), 88200.0, 88200.0 * 0.1);

  // Stop keeps the position; SetCurrentPosition moves it; Play goes on from there.
  ASSERT_EQ(buffer_->Stop(), DS_OK);
  DWORD stopped;
  buffer_->GetCurrentPosition(&stopped, &write);
  // While the buffer is stopped the write cursor has no lead.
  EXPECT_EQ(write, stopped);
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  buffer_->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, stopped);
  buffer_->GetStatus(&status);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(buffer_->SetCurrentPosition(kBytes), DSERR_INVALIDPARAM);
  ASSERT_EQ(buffer_->SetCurrentPosition(1002), DS_OK);
  buffer_->GetCurrentPosition(&play, nullptr);
  // Byte 1002 lies inside a frame and is rounded down to the start of frame 250.
  EXPECT_EQ(play, 1000u);  // whole frames
  ASSERT_EQ(buffer_->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  ASSERT_TRUE(WaitUntil(
      [&] {
        buffer_->GetCurrentPosition(&play, nullptr);
        // 4410 bytes are 50 ms of sound, counted from the position set above.
        return play > 1000 + 4410;
      },
      3000));
}

TEST_F(DirectSound, LockGivesTwoRegionsAcrossTheWrap) {
  ASSERT_EQ(Create(kFlags, kBytes, &kFormat), DS_OK);
  void *p1 = nullptr, *p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  // A hundred bytes remain before the end, so the other 200 of the 300 continue at the start of
  // the buffer.
  ASSERT_EQ(buffer_->Lock(kBytes - 100, 300, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(n1, 100u);
  EXPECT_EQ(n2, 200u);
  ASSERT_NE(p2, nullptr);
  // Both regions lie in one block of memory: the second starts at its beginning and the first 100
  // bytes before its end.
  EXPECT_EQ(static_cast<char*>(p1) - static_cast<char*>(p2), static_cast<ptrdiff_t>(kBytes - 100));
  std::memset(p1, 0x11, n1);
  std::memset(p2, 0x22, n2);
  ASSERT_EQ(buffer_->Unlock(p1, n1, p2, n2), DS_OK);
  // What was written is there at the next lock; a lock that does not wrap has no second region.
  ASSERT_EQ(buffer_->Lock(0, kBytes, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(n1, kBytes);
  EXPECT_EQ(p2, nullptr);
  EXPECT_EQ(n2, 0u);
  auto* bytes = static_cast<unsigned char*>(p1);
  EXPECT_EQ(bytes[0], 0x22);
  EXPECT_EQ(bytes[199], 0x22);
  // Bytes 200 to kBytes - 101 belonged to neither region and must still be zero.
  EXPECT_EQ(bytes[200], 0);
  EXPECT_EQ(bytes[kBytes - 101], 0);
  EXPECT_EQ(bytes[kBytes - 100], 0x11);
  EXPECT_EQ(bytes[kBytes - 1], 0x11);
  ASSERT_EQ(buffer_->Unlock(p1, n1, nullptr, 0), DS_OK);
  // The whole buffer; from the write cursor; without room for a second region.
  ASSERT_EQ(buffer_->Lock(5, 1, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
  // The flag overrides the requested length of 1. The sum is checked because a lock starting at
  // offset 5 may come in two parts.
  EXPECT_EQ(n1 + n2, kBytes);
  buffer_->Unlock(p1, n1, p2, n2);
  ASSERT_EQ(buffer_->SetCurrentPosition(8000), DS_OK);
  ASSERT_EQ(buffer_->Lock(0, 64, &p1, &n1, &p2, &n2, DSBLOCK_FROMWRITECURSOR), DS_OK);
  // The offset 0 is ignored; in a stopped buffer the write cursor stands at the position just set.
  // The pointer from the earlier lock serves here only as the base address.
  EXPECT_EQ(p1, bytes + 8000);
  buffer_->Unlock(p1, n1, p2, n2);
  ASSERT_EQ(buffer_->Lock(kBytes - 10, 20, &p1, &n1, nullptr, nullptr, 0), DS_OK);
  // Without pointers for a second region the lock is cut to the 10 bytes before the end.
  EXPECT_EQ(n1, 10u);
  buffer_->Unlock(p1, n1, nullptr, 0);
  // Bad ranges and pointers.
  EXPECT_EQ(buffer_->Lock(kBytes, 4, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer_->Lock(0, kBytes + 4, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer_->Lock(0, 0, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  char elsewhere[8];
  EXPECT_EQ(buffer_->Unlock(elsewhere, 8, nullptr, 0), DSERR_INVALIDPARAM);
  // Begins inside the buffer but runs 4 bytes past its end.
  EXPECT_EQ(buffer_->Unlock(bytes + kBytes - 4, 8, nullptr, 0), DSERR_INVALIDPARAM);
  SoundFaults faults;
  faults.lockError = DSERR_BUFFERLOST;
  SetSoundFaults(faults);
  EXPECT_EQ(buffer_->Lock(0, 4, &p1, &n1, &p2, &n2, 0), DSERR_BUFFERLOST);
}

TEST_F(DirectSound, VolumeAndPanNeedTheirControlsAndStayInRange) {
  ASSERT_EQ(Create(kFlags, kBytes, &kFormat), DS_OK);
  LONG value = 1;
  EXPECT_EQ(buffer_->SetVolume(-600), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(buffer_->SetPan(-600), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(buffer_->GetVolume(&value), DSERR_CONTROLUNAVAIL);
  // The controls are fixed when a buffer is created, so having them takes a new buffer.
  ASSERT_EQ(Create(kFlags | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN, kBytes, &kFormat), DS_OK);
  EXPECT_EQ(buffer_->GetVolume(&value), DS_OK);
  EXPECT_EQ(value, 0);
  // Volume is in hundredths of a decibel from -10000 to 0, so this is -6.09 dB, about half the
  // amplitude. Pan runs from -10000 to 10000.
  EXPECT_EQ(buffer_->SetVolume(-609), DS_OK);
  EXPECT_EQ(buffer_->GetVolume(&value), DS_OK);
  EXPECT_EQ(value, -609);
  EXPECT_EQ(buffer_->SetPan(10000), DS_OK);
  EXPECT_EQ(buffer_->GetPan(&value), DS_OK);
  EXPECT_EQ(value, 10000);
  EXPECT_EQ(buffer_->SetVolume(1), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer_->SetVolume(-10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer_->SetPan(10001), DSERR_INVALIDPARAM);
  // Only the primary buffer lets its format be changed.
  EXPECT_EQ(buffer_->SetFormat(&kFormat), DSERR_INVALIDCALL);
}

TEST_F(DirectSound, ABufferOutlivesItsObjectAndAOnceBufferStopsRewound) {
  WAVEFORMATEX format = PcmFormat(11025, 1, 8);
  ASSERT_EQ(Create(DSBCAPS_GETCURRENTPOSITION2, 1103, &format), DS_OK);  // 100 ms
  ds_->Release();
  // The reference is already given back, so TearDown must not release it again. The buffer has to
  // keep working without it.
  ds_ = nullptr;
  DWORD status = 1, play = 1;
  ASSERT_EQ(buffer_->Play(0, 0, 0), DS_OK);
  ASSERT_TRUE(WaitUntil(
      [&] {
        buffer_->GetStatus(&status);
        return status == 0;
      },
      3000));
  // The play variable still holds its starting 1, so the zero below must come from the buffer
  // having gone back to its beginning.
  buffer_->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 0u);
}

}  // namespace
