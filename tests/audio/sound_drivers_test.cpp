// The waveOut and DirectSound drivers over the layer's virtual sound device.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "audio/dsound_volume.h"
#include "audio/dsound_driver.h"
#include "vexo/sound_busy.h"
#include "vexo/sound_driver.h"
#include "audio/waveout_driver.h"
#include "vexo/sound_track.h"
#include "platform/aligned_alloc.h"
#include "platform/win32/sound/sound_device.h"
#include "platform/win32/sound/sound_faults.h"
#include "platform/win32/win32.h"

namespace {

// Drives both sound drivers through the InstalledSoundDriver function table, as a player would. A
// test installs one driver, opens a track on it, queues bytes in the track's ring and checks what
// the device and the track's counters show. The table, the simulated faults and the device
// settings are global, so the fixture resets them around each test. A track that opened is closed
// before its TestTrack is destroyed, because the destructor frees the ring and the track itself.
struct TrackFormat {
  uint32_t rate;
  bool stereo, sixteen;
};

// A track with a ring of one second, as the feed would make it.
struct TestTrack {
  SoundTrack* s;
  explicit TestTrack(TrackFormat f) {
    s = static_cast<SoundTrack*>(AllocAligned(sizeof(SoundTrack)));
    // The aligned allocator returns raw memory, so the track is constructed in place and the
    // destructor has to end its lifetime by hand.
    new (s) SoundTrack{};
    s->isStereo = f.stereo;
    s->is16Bit = f.sixteen;
    s->bytesPerSecond = f.rate * (f.stereo ? 2 : 1) * (f.sixteen ? 2 : 1);
    s->playbackRate = f.rate;
    // Rounds up to whole 4096-byte units: 88200 bytes a second gives a ring of 90112.
    s->ringSize = (s->bytesPerSecond + 4095) & ~4095u;
    s->ringStart = s->readPos = s->writePos = static_cast<uint8_t*>(AllocAligned(s->ringSize));
    s->ringEnd = s->ringStart + s->ringSize;
  }
  ~TestTrack() {
    // The ring goes first, since its address is held in the track.
    FreeAligned(s->ringStart);
    s->~SoundTrack();
    FreeAligned(s);
  }
  // Queues n bytes of a recognisable pattern.
  void Queue(uint32_t n) {
    // The pattern restarts at 1 on each call and wraps at ringEnd. Nothing checks for free space,
    // so queuing more than the ring has free overwrites unread bytes.
    for (uint32_t i = 0; i < n; ++i) {
      *s->writePos++ = static_cast<uint8_t>(i * 7 + 1);
      if (s->writePos == s->ringEnd) s->writePos = s->ringStart;
    }
    // The count rises only after the bytes are in the ring, so a service pass that goes by it
    // finds them written.
    s->queuedBytes += n;
  }
};

class SoundDrivers : public ::testing::Test {
 protected:
  void SetUp() override {
    SoundDeviceSettings settings;
    settings.backend = SoundBackend::virtualDevice;
    ASSERT_TRUE(ConfigureSoundDevice(settings));
    SetSoundFaults(SoundFaults{});
    // An empty table means no driver is installed; a driver left over from another test would make
    // the next install fail.
    InstalledSoundDriver = SoundDriver{};
  }
  void TearDown() override {
    SetSoundFaults(SoundFaults{});
    InstalledSoundDriver = SoundDriver{};
  }
  static void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

// These come to 88200, 11025 and 176400 bytes a second; the expected arrays of the block and
// buffer tests follow this order.
const TrackFormat kFormats[] = {{22050, true, true}, {11025, false, false}, {44100, true, true}};

// The installers answer a repeat differently: UseWaveOut returns false, SelectDirectSound returns
// true if its own driver is in place. Each refuses while the other's driver is installed.
TEST_F(SoundDrivers, InstallingTwiceChangesNothing) {
  ASSERT_TRUE(UseWaveOut());
  EXPECT_FALSE(UseWaveOut());
  EXPECT_FALSE(SelectDirectSound(nullptr));
  EXPECT_FALSE(DirectSoundDriverInstalled());
  InstalledSoundDriver = SoundDriver{};
  ASSERT_TRUE(SelectDirectSound(nullptr));
  EXPECT_TRUE(SelectDirectSound(nullptr));
  EXPECT_FALSE(UseWaveOut());
}

TEST_F(SoundDrivers, DirectSoundNeedsItsLibrary) {
  ASSERT_EQ(setenv("VEXO_MISSING", "DSOUND.DLL", 1), 0);
  EXPECT_FALSE(SelectDirectSound(nullptr));
  // The variable is process-wide. The check before it is an EXPECT, so this line runs even when
  // that check fails.
  unsetenv("VEXO_MISSING");
  EXPECT_FALSE(SoundDriverInstalled());
}

TEST_F(SoundDrivers, WaveOutBlocksAreAQuarterSecond) {
  ASSERT_TRUE(UseWaveOut());
  // A quarter second rounded up to a multiple of 4096: 88200 / 4 = 22050, which becomes 24576.
  const uint32_t expected[] = {24576, 4096, 45056};
  for (int i = 0; i < 3; ++i) {
    TestTrack t(kFormats[i]);
    ASSERT_TRUE(InstalledSoundDriver.open_track(t.s, 0));
    EXPECT_EQ(t.s->deviceBlockBytes, expected[i]);
    InstalledSoundDriver.close_track(t.s);
  }
}

TEST_F(SoundDrivers, WaveOutVolumeAndPan) {
  ASSERT_TRUE(UseWaveOut());
  TestTrack t(kFormats[0]);
  ASSERT_TRUE(InstalledSoundDriver.open_track(t.s, 0));
  struct Case {
    uint32_t volume, pan, left, right;
  };
  // Pan 0x8000 is the centre. Moving off it lowers only the opposite side: at 0xC000 the left gets
  // 0x8000 * 0x4000 / 0x8000 = 0x4000. Results are capped at 0xFFFF.
  const Case cases[] = {{0x8000, 0xC000, 0x4000, 0x8000},
                        {0x8000, 0x8000, 0x8000, 0x8000},
                        {0x8000, 0x4000, 0x8000, 0x4000},
                        {0x20000, 0x8000, 0xFFFF, 0xFFFF}};
  for (const Case& c : cases) {
    InstalledSoundDriver.set_volume_pan(t.s, c.volume, c.pan);
    DWORD v = 0;
    // waveOut packs the left volume in the low 16 bits and the right in the high 16.
    ASSERT_EQ(waveOutGetVolume(t.s->waveHandle, &v), MMSYSERR_NOERROR);
    EXPECT_EQ(v & 0xFFFF, c.left) << std::hex << c.volume << " " << c.pan;
    EXPECT_EQ(v >> 16, c.right) << std::hex << c.volume << " " << c.pan;
  }
  InstalledSoundDriver.close_track(t.s);
}

TEST_F(SoundDrivers, WaveOutDeviceThatNeverPlaysFailsTheOpen) {
  ASSERT_TRUE(UseWaveOut());
  SoundFaults faults;
  faults.waveOutStallMs = ~0u;
  SetSoundFaults(faults);
  TestTrack t(kFormats[1]);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(InstalledSoundDriver.open_track(t.s, 0));
  // The open has to wait for its probe block before giving up, so an early failure is wrong too.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  EXPECT_EQ(t.s->waveHandle, nullptr);
}

TEST_F(SoundDrivers, WaveOutRunsAndTopUpRequests) {
  ASSERT_TRUE(UseWaveOut());
  TestTrack t(kFormats[0]);  // 88200 bytes a second
  ASSERT_TRUE(InstalledSoundDriver.open_track(t.s, 0));
  SleepMs(20);    // the probe block has played
  t.Queue(8820);  // a tenth of a second
  // One pass hands the whole queue to the device and starts a run of 8820 bytes, 100 ms at this
  // rate.
  InstalledSoundDriver.service();
  EXPECT_EQ(t.s->queuedBytes.load(), 0u);
  EXPECT_EQ(t.s->waveRunBytes, 8820u);
  EXPECT_EQ(t.s->waveRunMs, 100u);
  uint32_t previous = 0;
  for (int i = 0; i < 6; ++i) {
    uint32_t p = InstalledSoundDriver.played_bytes(t.s);
    EXPECT_GE(p, previous);
    EXPECT_LE(p, 8820u);
    previous = p;
    SleepMs(10);
  }
  SleepMs(400);
  EXPECT_EQ(InstalledSoundDriver.played_bytes(t.s), 8820u);
  EXPECT_EQ(t.s->topUpRequest.load(), 1u);  // both blocks played, sound still expected

  t.Queue(4410);  // 1102 sample frames and half of one
  InstalledSoundDriver.service();
  EXPECT_EQ(t.s->wavePlayedBase, 8820u);  // a new run began
  EXPECT_EQ(t.s->waveRunBytes, 4408u);    // whole sample frames only
  EXPECT_EQ(t.s->queuedBytes.load(), 2u);

  // A flush also drops the base of earlier runs, so the count restarts from zero.
  InstalledSoundDriver.flush_track(t.s);
  EXPECT_EQ(InstalledSoundDriver.played_bytes(t.s), 0u);
  InstalledSoundDriver.release_device(t.s);
  EXPECT_EQ(t.s->waveHandle, nullptr);
  EXPECT_TRUE(InstalledSoundDriver.acquire_device(t.s));
  EXPECT_NE(t.s->waveHandle, nullptr);
  InstalledSoundDriver.close_track(t.s);
}

TEST_F(SoundDrivers, DirectSoundBuffersAreHalfASecond) {
  ASSERT_TRUE(SelectDirectSound(nullptr));
  // Half a second rounded up to a multiple of 4096: 11025 / 2 = 5512, which becomes 8192.
  const uint32_t expected[] = {45056, 8192, 90112};
  for (int i = 0; i < 3; ++i) {
    TestTrack t(kFormats[i]);
    ASSERT_TRUE(InstalledSoundDriver.open_track(t.s, 0x60));
    EXPECT_EQ(t.s->deviceBlockBytes, expected[i]);
    EXPECT_EQ(t.s->dsBufferFlags, 0x180C0u);  // global focus, position 2, pan and volume
    InstalledSoundDriver.close_track(t.s);
  }
}

TEST_F(SoundDrivers, DirectSoundRetriesWithoutGlobalFocus) {
  ASSERT_TRUE(SelectDirectSound(nullptr));
  SoundFaults faults;
  faults.refuseGlobalFocus = true;
  SetSoundFaults(faults);
  TestTrack t(kFormats[1]);
  ASSERT_TRUE(InstalledSoundDriver.open_track(t.s, 0));
  InstalledSoundDriver.close_track(t.s);
  // The focus refusal is still set in the same struct; with this error added, dropping the flag no
  // longer helps.
  faults.createBufferError = static_cast<HRESULT>(0x80004005);
  SetSoundFaults(faults);
  EXPECT_FALSE(InstalledSoundDriver.open_track(t.s, 0));
}

TEST_F(SoundDrivers, DirectSoundVolumeTable) {
  // Hundredths of a decibel, 2000 * log10(i / 127) rounded: entry 63 gives -609. Entry 0 has no
  // logarithm and takes DirectSound's minimum.
  const std::pair<int, int> entries[] = {
      {0, -10000}, {1, -4208}, {2, -3606}, {63, -609}, {64, -595}, {126, -7}, {127, 0}};
  for (auto [i, value] : entries) EXPECT_EQ(DirectSoundVolumeTable(i), value) << i;
}

TEST_F(SoundDrivers, DirectSoundVolumeAndPan) {
  ASSERT_TRUE(SelectDirectSound(nullptr));
  TestTrack t(kFormats[0]);
  ASSERT_TRUE(InstalledSoundDriver.open_track(t.s, 0x60));
  struct Case {
    uint32_t volume, pan;
    LONG attenuation, panValue;
  };
  // Volume 0x4000 maps to 63 of 127, hence -609, and anything from 0x8000 up is full volume. The
  // centre pan reads back as -7, the value of entry 126.
  const Case cases[] = {
      {0x4000, 0x8000, -609, -7}, {0x8000, 0, 0, -10000}, {0x9000, 0xFFFF, 0, 10000}, {0x8000, 0x20000, 0, 10000}};
  for (const Case& c : cases) {
    InstalledSoundDriver.set_volume_pan(t.s, c.volume, c.pan);
    // No case expects 1, so a getter that leaves its argument alone is noticed.
    LONG volume = 1, pan = 1;
    t.s->dsBuffer->GetVolume(&volume);
    t.s->dsBuffer->GetPan(&pan);
    EXPECT_EQ(volume, c.attenuation) << std::hex << c.volume;
    EXPECT_EQ(pan, c.panValue) << std::hex << c.pan;
  }
  InstalledSoundDriver.close_track(t.s);
}

TEST_F(SoundDrivers, DirectSoundPlayedBytesNeverGoDown) {
  ASSERT_TRUE(SelectDirectSound(nullptr));
  TestTrack t(kFormats[1]);  // 11025 bytes a second, 8192-byte buffer
  ASSERT_TRUE(InstalledSoundDriver.open_track(t.s, 0));
  t.Queue(4000);
  uint32_t previous = 0;
  // The 4000 bytes last about 363 ms, so by pass 40 the sound has run out; the next 3000 take
  // about 272 ms and end before the loop does.
  for (int i = 0; i < 80; ++i) {
    if (i == 40) t.Queue(3000);  // after it ran dry and stopped
    // Read before the written total, which can only have grown by the time it is sampled.
    uint32_t p = InstalledSoundDriver.played_bytes(t.s);
    uint32_t written;
    {
      SoundBusyHold hold;  // no service pass writes the total meanwhile
      written = t.s->dsWrittenTotal;
    }
    EXPECT_GE(p, previous) << "pass " << i;
    EXPECT_LE(p, written);
    previous = p;
    SleepMs(10);
  }
  EXPECT_EQ(t.s->queuedBytes.load(), 0u);
  EXPECT_EQ(t.s->dsWrittenTotal, 7000u);
  EXPECT_EQ(t.s->topUpRequest.load(), 1u);
  InstalledSoundDriver.flush_track(t.s);
  EXPECT_EQ(InstalledSoundDriver.played_bytes(t.s), 0u);
  InstalledSoundDriver.release_device(t.s);
  EXPECT_EQ(t.s->dsBuffer, nullptr);
  EXPECT_TRUE(InstalledSoundDriver.acquire_device(t.s));
  EXPECT_NE(t.s->dsBuffer, nullptr);
  InstalledSoundDriver.close_track(t.s);
}

}  // namespace
