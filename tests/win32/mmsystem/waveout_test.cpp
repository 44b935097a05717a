// waveOut over the virtual device: opening, header states, done marks against the clock,
// reset, the faults tests rely on, volume.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/win32/sound_test_support.h"

namespace {

using namespace soundtest;

// These tests drive the waveOut calls against a virtual sound device and compare their return
// codes, header flags and timing with fixed expectations. The fixture owns the device and one
// handle: a test opens the handle, prepares headers over its own buffers, writes them, then polls
// their flags until the done bit appears. Injected faults make an open fail or hold playback back,
// and are set before the open they are meant to affect. Elapsed times are checked within margins,
// since polling notices a finished header slightly late.
constexpr MMRESULT kOk = MMSYSERR_NOERROR;

class WaveOut : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(device_.ok()); }
  void TearDown() override {
    // A close is refused with WAVERR_STILLPLAYING while headers are queued, so the reset has to
    // come first. A null handle means that the test opened nothing or its open failed.
    if (handle_) {
      waveOutReset(handle_);
      waveOutClose(handle_);
    }
  }
  MMRESULT Open(const WAVEFORMATEX& format) {
    return waveOutOpen(&handle_, WAVE_MAPPER, &format, 0, 0x1234, CALLBACK_NULL);
  }
  // A prepared header over `data` of `bytes` bytes.
  void Prepare(WAVEHDR& header, void* data, DWORD bytes) {
    std::memset(&header, 0, sizeof header);
    header.lpData = static_cast<LPSTR>(data);
    header.dwBufferLength = bytes;
    // A failed ASSERT returns from this helper only; the calling test carries on with its next
    // line.
    ASSERT_EQ(waveOutPrepareHeader(handle_, &header, sizeof header), kOk);
  }

  // As a member, the device is built before SetUp and destroyed after TearDown, so it outlives the
  // handle.
  VirtualDevice device_;
  HWAVEOUT handle_ = nullptr;
};

TEST_F(WaveOut, OpensThePcmFormatsAndRefusesOthers) {
  struct Case {
    WAVEFORMATEX format;
    UINT device;
    DWORD flags;
    MMRESULT expected;
  };
  WAVEFORMATEX badAlign = PcmFormat(22050, 2, 16);
  // Two 16-bit channels need 4 bytes per frame, so 2 contradicts the other fields.
  badAlign.nBlockAlign = 2;
  WAVEFORMATEX badTag = PcmFormat(22050, 2, 16);
  badTag.wFormatTag = 2;
  const Case cases[] = {
      {PcmFormat(22050, 2, 16), WAVE_MAPPER, CALLBACK_NULL, kOk},
      {PcmFormat(11025, 1, 8), 0, CALLBACK_NULL, kOk},
      {PcmFormat(37800, 2, 8), WAVE_MAPPER, CALLBACK_NULL, kOk},  // any rate
      {PcmFormat(44100, 1, 16), WAVE_MAPPER, WAVE_FORMAT_QUERY, kOk},
      {PcmFormat(22050, 3, 16), WAVE_MAPPER, CALLBACK_NULL, WAVERR_BADFORMAT},
      {PcmFormat(22050, 2, 12), WAVE_MAPPER, CALLBACK_NULL, WAVERR_BADFORMAT},
      {PcmFormat(441000, 2, 16), WAVE_MAPPER, CALLBACK_NULL, kOk},  // a forced frame rate
      {PcmFormat(50, 1, 8), WAVE_MAPPER, CALLBACK_NULL, WAVERR_BADFORMAT},
      {badAlign, WAVE_MAPPER, CALLBACK_NULL, WAVERR_BADFORMAT},
      {badTag, WAVE_MAPPER, CALLBACK_NULL, WAVERR_BADFORMAT},
      {PcmFormat(22050, 2, 16), 3, CALLBACK_NULL, MMSYSERR_BADDEVICEID},
      {PcmFormat(22050, 2, 16), WAVE_MAPPER, 0x00030000, MMSYSERR_NOTSUPPORTED},
  };
  for (const Case& c : cases) {
    HWAVEOUT h = nullptr;
    EXPECT_EQ(waveOutOpen(&h, c.device, &c.format, 0, 0, c.flags), c.expected)
        << c.format.nSamplesPerSec << " Hz " << c.format.nChannels << "x" << c.format.wBitsPerSample;
    // A query only asks whether the format would do, so like a refused open it must leave the
    // handle null.
    if (c.flags == WAVE_FORMAT_QUERY || c.expected != kOk) {
      EXPECT_EQ(h, nullptr);
    } else {
      ASSERT_NE(h, nullptr);
      // Starts at a value other than the expected 0, so the check below proves that the call wrote
      // the id.
      UINT id = 7;
      EXPECT_EQ(waveOutGetID(h, &id), kOk);
      EXPECT_EQ(id, 0u);
      EXPECT_EQ(waveOutClose(h), kOk);
      // The handle is dead after the first close, and a second one has to be recognised as such.
      EXPECT_EQ(waveOutClose(h), static_cast<MMRESULT>(MMSYSERR_INVALHANDLE));
    }
  }
}

TEST_F(WaveOut, FaultsAndAMissingDeviceFailTheOpen) {
  SoundFaults faults;
  faults.waveOutOpenError = MMSYSERR_ALLOCATED;
  SetSoundFaults(faults);
  WAVEFORMATEX format = PcmFormat(22050, 2, 16);
  EXPECT_EQ(Open(format), static_cast<MMRESULT>(MMSYSERR_ALLOCATED));
  // Clears the injected error first, so that the next failure can come only from the missing
  // backend.
  SetSoundFaults(SoundFaults());
  SoundDeviceSettings none;
  none.backend = SoundBackend::none;
  ASSERT_TRUE(ConfigureSoundDevice(none));
  EXPECT_EQ(Open(format), static_cast<MMRESULT>(MMSYSERR_NODRIVER));
  EXPECT_EQ(handle_, nullptr);
}

TEST_F(WaveOut, HeadersAreDoneWhenTheirSoundHasPlayedByTheClock) {
  // The waveOut driver's pattern: 22050 Hz 16-bit stereo, two quarter-second blocks.
  WAVEFORMATEX format = PcmFormat(22050, 2, 16);
  ASSERT_EQ(Open(format), kOk);
  const DWORD bytes = 22050;  // 250 ms at 88200 bytes per second
  std::vector<char> a(bytes, 1), b(bytes, 2);
  WAVEHDR ha, hb;
  Prepare(ha, a.data(), bytes);
  Prepare(hb, b.data(), bytes);
  EXPECT_EQ(Flags(ha), static_cast<DWORD>(WHDR_PREPARED));
  // Taken before the first write, so both durations are measured from the moment the queue starts
  // to fill.
  double start = NowMs();
  ASSERT_EQ(waveOutWrite(handle_, &ha, sizeof ha), kOk);
  ASSERT_EQ(waveOutWrite(handle_, &hb, sizeof hb), kOk);
  EXPECT_EQ(Flags(ha), static_cast<DWORD>(WHDR_PREPARED | WHDR_INQUEUE));
  EXPECT_EQ(waveOutWrite(handle_, &ha, sizeof ha), static_cast<MMRESULT>(WAVERR_STILLPLAYING));
  EXPECT_EQ(waveOutUnprepareHeader(handle_, &ha, sizeof ha), static_cast<MMRESULT>(WAVERR_STILLPLAYING));
  // The refused close leaves the handle usable, and the blocks play on below.
  EXPECT_EQ(waveOutClose(handle_), static_cast<MMRESULT>(WAVERR_STILLPLAYING));

  ASSERT_TRUE(WaitUntil([&] { return Flags(ha) & WHDR_DONE; }, 3000));
  double doneA = NowMs() - start;
  EXPECT_FALSE(Flags(hb) & WHDR_DONE);
  ASSERT_TRUE(WaitUntil([&] { return Flags(hb) & WHDR_DONE; }, 3000));
  double doneB = NowMs() - start;
  // Block a lasts 250 ms and b ends at 500 ms; the lower limits allow 15 ms less, the upper ones
  // 150 ms more.
  EXPECT_GE(doneA, 235.0);
  EXPECT_LE(doneA, 400.0);
  EXPECT_GE(doneB, 485.0);
  EXPECT_LE(doneB, 650.0);
  EXPECT_NEAR(doneB - doneA, 250.0, 60.0);
  EXPECT_EQ(Flags(ha), static_cast<DWORD>(WHDR_PREPARED | WHDR_DONE));
  EXPECT_EQ(waveOutUnprepareHeader(handle_, &ha, sizeof ha), kOk);
  // Unpreparing clears only the prepared bit; the done bit stays, and the write below is refused
  // for want of preparation.
  EXPECT_EQ(Flags(ha), static_cast<DWORD>(WHDR_DONE));
  EXPECT_EQ(waveOutWrite(handle_, &ha, sizeof ha), static_cast<MMRESULT>(WAVERR_UNPREPARED));
}

TEST_F(WaveOut, AFourByteProbeFinishesAtOnce) {
  WAVEFORMATEX format = PcmFormat(44100, 2, 16);
  ASSERT_EQ(Open(format), kOk);
  char silence[4] = {};
  WAVEHDR h;
  // Four bytes are a single 16-bit stereo frame, about 0.02 ms at 44100 Hz, so nearly all of the
  // 200 ms allowed is slack.
  Prepare(h, silence, 4);
  double start = NowMs();
  ASSERT_EQ(waveOutWrite(handle_, &h, sizeof h), kOk);
  ASSERT_TRUE(WaitUntil([&] { return Flags(h) & WHDR_DONE; }, 1000));
  EXPECT_LT(NowMs() - start, 200.0);
}

TEST_F(WaveOut, AStalledDeviceFinishesNothingUntilReset) {
  SoundFaults faults;
  faults.waveOutStallMs = ~0u;
  SetSoundFaults(faults);
  WAVEFORMATEX format = PcmFormat(22050, 1, 8);
  ASSERT_EQ(Open(format), kOk);
  // In unsigned 8-bit sound silence is the midpoint 128, which is -128 when stored in a signed
  // char.
  char probe[4] = {-128, -128, -128, -128};
  WAVEHDR h, other;
  Prepare(h, probe, 4);
  Prepare(other, probe, 4);
  ASSERT_EQ(waveOutWrite(handle_, &h, sizeof h), kOk);
  ASSERT_EQ(waveOutWrite(handle_, &other, sizeof other), kOk);
  // Four bytes last under 0.2 ms at this format, so without the stall both headers would be done
  // long before this ends.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_FALSE(Flags(h) & WHDR_DONE);
  // Reset marks every queued header done at once.
  ASSERT_EQ(waveOutReset(handle_), kOk);
  // Checked without waiting: the done bits must be set when reset returns, and the exact match
  // shows that the queued bit is gone too.
  EXPECT_EQ(Flags(h), static_cast<DWORD>(WHDR_PREPARED | WHDR_DONE));
  EXPECT_EQ(Flags(other), static_cast<DWORD>(WHDR_PREPARED | WHDR_DONE));
  EXPECT_EQ(waveOutUnprepareHeader(handle_, &h, sizeof h), kOk);
  EXPECT_EQ(waveOutUnprepareHeader(handle_, &other, sizeof other), kOk);
}

TEST_F(WaveOut, ADelayedDeviceStartsPlayingLate) {
  SoundFaults faults;
  faults.waveOutStallMs = 300;
  SetSoundFaults(faults);
  WAVEFORMATEX format = PcmFormat(22050, 1, 8);
  ASSERT_EQ(Open(format), kOk);
  char probe[4] = {-128, -128, -128, -128};
  WAVEHDR h;
  Prepare(h, probe, 4);
  double start = NowMs();
  ASSERT_EQ(waveOutWrite(handle_, &h, sizeof h), kOk);
  ASSERT_TRUE(WaitUntil([&] { return Flags(h) & WHDR_DONE; }, 3000));
  // The sound itself is negligible, so the time is nearly all stall; 20 ms of tolerance is left
  // below the 300.
  EXPECT_GE(NowMs() - start, 280.0);
}

TEST_F(WaveOut, VolumeIsOneDeviceSettingByHandleOrId) {
  WAVEFORMATEX format = PcmFormat(22050, 2, 16);
  ASSERT_EQ(Open(format), kOk);
  DWORD volume = 0;
  // The low word is the left channel and the high word the right; unequal halves would expose a
  // swap.
  EXPECT_EQ(waveOutSetVolume(handle_, 0x80004000), kOk);
  EXPECT_EQ(waveOutGetVolume(nullptr, &volume), kOk);  // device 0
  EXPECT_EQ(volume, 0x80004000u);
  EXPECT_EQ(waveOutSetVolume(reinterpret_cast<HWAVEOUT>(static_cast<uintptr_t>(0)), 0xFFFFFFFF), kOk);
  EXPECT_EQ(waveOutGetVolume(handle_, &volume), kOk);
  EXPECT_EQ(volume, 0xFFFFFFFFu);
  // A small value in place of a handle is taken as a device id, so 3 is a bad id, while the
  // address below is a bad handle.
  EXPECT_EQ(waveOutSetVolume(reinterpret_cast<HWAVEOUT>(static_cast<uintptr_t>(3)), 0),
            static_cast<MMRESULT>(MMSYSERR_BADDEVICEID));
  int notAHandle = 0;
  EXPECT_EQ(waveOutSetVolume(reinterpret_cast<HWAVEOUT>(&notAHandle), 0), static_cast<MMRESULT>(MMSYSERR_INVALHANDLE));
  WAVEHDR h = {};
  EXPECT_EQ(waveOutPrepareHeader(reinterpret_cast<HWAVEOUT>(&notAHandle), &h, sizeof h),
            static_cast<MMRESULT>(MMSYSERR_INVALHANDLE));
  // The handle is valid here, so the size, one byte short, is what gets refused.
  EXPECT_EQ(waveOutPrepareHeader(handle_, &h, sizeof h - 1), static_cast<MMRESULT>(MMSYSERR_INVALPARAM));
}

}  // namespace
