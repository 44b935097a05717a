// The SDL backend, run on SDL's "disk" audio driver (which writes what it is given to a
// file in real time): a tone written through waveOut reaches SDL resampled and clean, and
// the capture file holds exactly what SDL received.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/win32/sound_test_support.h"

namespace {

using namespace soundtest;

TEST(SoundSdl, AToneThroughWaveOutReachesTheSdlDevice) {
  std::string raw = TempPath("sdl_disk.raw"), capture = TempPath("sdl_capture.wav");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  SoundDeviceSettings settings;
  settings.backend = SoundBackend::sdl;
  settings.capturePath = capture;
  ASSERT_TRUE(ConfigureSoundDevice(settings));

  WAVEFORMATEX format = PcmFormat(22050, 2, 16);
  HWAVEOUT h = nullptr;
  ASSERT_EQ(waveOutOpen(&h, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), static_cast<MMRESULT>(MMSYSERR_NOERROR));
  SoundDeviceInfo info = CurrentSoundDevice();
  if (info.backend != SoundBackend::sdl) {
    waveOutClose(h);
    VirtualDevice restore;
    GTEST_SKIP() << "SDL's disk audio driver is not available";
  }
  std::vector<int16_t> tone = Tone(11025, 22050, 1000, 3000, 0.5);
  WAVEHDR header = {};
  header.lpData = reinterpret_cast<LPSTR>(tone.data());
  header.dwBufferLength = static_cast<DWORD>(tone.size() * 2);
  ASSERT_EQ(waveOutPrepareHeader(h, &header, sizeof header), static_cast<MMRESULT>(MMSYSERR_NOERROR));
  double start = NowMs();
  ASSERT_EQ(waveOutWrite(h, &header, sizeof header), static_cast<MMRESULT>(MMSYSERR_NOERROR));
  ASSERT_TRUE(WaitUntil([&] { return Flags(header) & WHDR_DONE; }, 5000));
  EXPECT_GE(NowMs() - start, 450.0);                           // SDL consumes in real time
  std::this_thread::sleep_for(std::chrono::milliseconds(60));  // SDL writes its last period
  waveOutUnprepareHeader(h, &header, sizeof header);
  waveOutClose(h);
  VirtualDevice restore;  // closes the SDL device and finishes the capture
  restore.Finish();

  std::ifstream in(raw, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> received(bytes.size() / 2);
  std::memcpy(received.data(), bytes.data(), received.size() * 2);
  size_t first = FirstSound(received);
  ASSERT_LT(first + info.rate / 2, received.size() / 2);
  for (int channel = 0; channel < 2; ++channel) {
    double freq = channel ? 3000 : 1000;
    ToneFit fit = FitTone(Channel(received, channel, first + info.rate / 20, info.rate / 4), freq, info.rate);
    EXPECT_NEAR(fit.amplitude, 0.5, 0.001) << "channel " << channel;
    EXPECT_GT(fit.snrDb, 75.0) << "channel " << channel;
  }
  Wav wav = ReadWav(capture);
  ASSERT_EQ(wav.rate, static_cast<int>(info.rate));
  size_t captured = FirstSound(wav.samples);
  size_t length = info.rate / 2 * 2;
  ASSERT_LE(2 * captured + length, wav.samples.size());
  EXPECT_TRUE(std::equal(
      wav.samples.begin() + 2 * captured, wav.samples.begin() + 2 * captured + length, received.begin() + 2 * first));
  std::remove(raw.c_str());
  std::remove(capture.c_str());
}

}  // namespace
