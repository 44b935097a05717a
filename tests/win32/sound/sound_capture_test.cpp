// What the virtual device plays, read back from its capture file: sample-exact at the
// stream's own rate, clean when resampled, with volume, pan and mixing applied.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/win32/sound_test_support.h"

namespace {

using namespace soundtest;

constexpr MMRESULT kOk = MMSYSERR_NOERROR;

// Raw PCM bytes of a format, never silent in any frame.
std::vector<uint8_t> NoiseBytes(const WAVEFORMATEX& f, uint32_t frames, uint32_t seed) {
  // One value per channel and frame, none of them 0, because FirstSound finds the start of the
  // sound by its first non-zero frame.
  std::vector<int16_t> noise = Noise(frames * f.nChannels, seed);
  std::vector<uint8_t> bytes;
  for (int16_t s : noise) {
    if (f.wBitsPerSample == 8) {
      // 8-bit PCM is unsigned with silence at 128. Small positive samples shift down to 0 and
      // would land exactly there, so they are moved to 129.
      uint8_t b = static_cast<uint8_t>(128 + (s >> 8));
      bytes.push_back(b == 128 ? 129 : b);
    } else {
      // 16-bit PCM is stored low byte first.
      bytes.push_back(static_cast<uint8_t>(s));
      bytes.push_back(static_cast<uint8_t>(s >> 8));
    }
  }
  return bytes;
}

// The 16-bit stereo frames the device should play for those bytes.
std::vector<int16_t> Expected(const WAVEFORMATEX& f, const std::vector<uint8_t>& bytes) {
  std::vector<int16_t> values;
  // Steps by one sample, not one frame. An 8-bit value is centred and widened, so 129 becomes 256
  // and 0 becomes -32768.
  for (size_t i = 0; i < bytes.size(); i += f.wBitsPerSample / 8) {
    values.push_back(f.wBitsPerSample == 8 ? static_cast<int16_t>((bytes[i] - 128) * 256)
                                           : static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
  }
  if (f.nChannels == 2) return values;
  std::vector<int16_t> stereo;
  // A mono stream is heard equally on both sides, so each value is doubled into a left and right
  // pair.
  for (int16_t v : values) {
    stereo.push_back(v);
    stereo.push_back(v);
  }
  return stereo;
}

// Plays bytes through one waveOut device in blocks of about blockBytes and waits until done.
void PlayWaveOut(const WAVEFORMATEX& format, std::vector<uint8_t>& bytes, DWORD blockBytes) {
  // Blocks must hold whole frames: 22050 Hz 16-bit stereo asks for 88200 / 8 = 11025 bytes and
  // gets 11024. The request has to be at least one frame, or the division below would be by zero.
  blockBytes -= blockBytes % format.nBlockAlign;
  HWAVEOUT h = nullptr;
  ASSERT_EQ(waveOutOpen(&h, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), kOk);
  // Rounded up so that a short last block gets its own header: 26460 bytes in blocks of 11024 make
  // 3, the last with 4412 bytes. The vector has its final size before the first write, because the
  // device keeps pointers to the headers while they are queued.
  std::vector<WAVEHDR> headers((bytes.size() + blockBytes - 1) / blockBytes);
  for (size_t i = 0; i < headers.size(); ++i) {
    WAVEHDR& header = headers[i];
    std::memset(&header, 0, sizeof header);
    header.lpData = reinterpret_cast<LPSTR>(bytes.data() + i * blockBytes);
    header.dwBufferLength = static_cast<DWORD>(std::min<size_t>(blockBytes, bytes.size() - i * blockBytes));
    ASSERT_EQ(waveOutPrepareHeader(h, &header, sizeof header), kOk);
    ASSERT_EQ(waveOutWrite(h, &header, sizeof header), kOk);
  }
  // Blocks finish in the order they were queued, so the last header's flag stands for all. The
  // headers and the caller's bytes must stay alive until then.
  ASSERT_TRUE(WaitUntil([&] { return Flags(headers.back()) & WHDR_DONE; }, 10000));
  // Headers are unprepared before the device they were prepared for is closed.
  for (WAVEHDR& header : headers) EXPECT_EQ(waveOutUnprepareHeader(h, &header, sizeof header), kOk);
  EXPECT_EQ(waveOutClose(h), kOk);
}

// The description takes a non-const format pointer, hence the local copy. A failed creation is
// recorded and returns null, so callers check the result before using it.
IDirectSoundBuffer* CreateBuffer(IDirectSound* ds, const WAVEFORMATEX& format, DWORD bytes, DWORD flags) {
  WAVEFORMATEX f = format;
  DSBUFFERDESC desc = {};
  desc.dwSize = DSBUFFERDESC_SIZE_V1;
  desc.dwFlags = flags;
  desc.dwBufferBytes = bytes;
  desc.lpwfxFormat = &f;
  IDirectSoundBuffer* buffer = nullptr;
  EXPECT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
  return buffer;
}

// The lock starts at offset 0 and covers no more than the buffer, so it does not wrap: the first
// part must hold everything, and the second needs no copy.
void Fill(IDirectSoundBuffer* buffer, const std::vector<uint8_t>& bytes) {
  void *p1, *p2;
  DWORD n1, n2;
  ASSERT_EQ(buffer->Lock(0, static_cast<DWORD>(bytes.size()), &p1, &n1, &p2, &n2, 0), DS_OK);
  ASSERT_EQ(n1, bytes.size());
  std::memcpy(p1, bytes.data(), n1);
  ASSERT_EQ(buffer->Unlock(p1, n1, p2, n2), DS_OK);
}

bool Playing(IDirectSoundBuffer* buffer) {
  // Starting from 0 makes a status that was not filled in count as not playing.
  DWORD status = 0;
  buffer->GetStatus(&status);
  return status & DSBSTATUS_PLAYING;
}

struct Format {
  DWORD rate;
  WORD channels, bits;
};

const Format kFormats[] = {{22050, 2, 16}, {11025, 1, 8}, {44100, 1, 16}, {8000, 2, 8}};

// Device rate 0 takes over the stream's rate, so no resampling comes between the bytes and the
// capture and the samples can be compared for equality.
TEST(SoundCapture, WaveOutPlaysSampleExactAtItsOwnRate) {
  for (const Format& c : kFormats) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz " << c.channels << "x" << c.bits);
    std::string path = TempPath("waveout_exact.wav");
    VirtualDevice device(0, path);
    ASSERT_TRUE(device.ok());
    WAVEFORMATEX format = PcmFormat(c.rate, c.channels, c.bits);
    // 0.3 seconds of sound, 6615 frames at 22050 Hz, with the rate doubling as the noise seed.
    std::vector<uint8_t> bytes = NoiseBytes(format, c.rate * 3 / 10, c.rate);
    PlayWaveOut(format, bytes, format.nAvgBytesPerSec / 8);
    // The capture file is complete only once the device has been finished, so this comes before
    // reading it.
    device.Finish();
    Wav wav = ReadWav(path);
    ASSERT_EQ(wav.rate, static_cast<int>(c.rate));
    ASSERT_EQ(wav.channels, 2);
    std::vector<int16_t> expected = Expected(format, bytes);
    size_t first = FirstSound(wav.samples);
    // FirstSound counts frames while the vector holds interleaved samples, hence the factor 2. The
    // size is checked first because the iterators below would otherwise run past the end.
    ASSERT_GE(wav.samples.size(), 2 * first + expected.size());
    std::vector<int16_t> played(wav.samples.begin() + 2 * first, wav.samples.begin() + 2 * first + expected.size());
    EXPECT_EQ(played, expected);
    for (size_t i = 2 * first + expected.size(); i < wav.samples.size(); ++i) {
      ASSERT_EQ(wav.samples[i], 0) << "after the sound, at sample " << i;
    }
  }
}

TEST(SoundCapture, DirectSoundPlaysItsBufferSampleExactOnceOrLooping) {
  for (bool looping : {false, true}) {
    SCOPED_TRACE(looping ? "looping" : "once");
    std::string path = TempPath("dsound_exact.wav");
    VirtualDevice device(0, path);
    ASSERT_TRUE(device.ok());
    WAVEFORMATEX format = PcmFormat(22050, 2, 16);
    const DWORD bytes = 4 * 4410;  // 200 ms
    std::vector<uint8_t> data = NoiseBytes(format, bytes / 4, 99);
    IDirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    IDirectSoundBuffer* buffer = CreateBuffer(ds, format, bytes, DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2);
    ASSERT_NE(buffer, nullptr);
    Fill(buffer, data);
    ASSERT_EQ(buffer->Play(0, 0, looping ? DSBPLAY_LOOPING : 0), DS_OK);
    if (looping) {
      // 500 ms is two and a half rounds of the 200 ms buffer, enough for the two full rounds
      // checked below.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      EXPECT_TRUE(Playing(buffer));
      buffer->Stop();
    } else {
      ASSERT_TRUE(WaitUntil([&] { return !Playing(buffer); }, 5000));
      // Starts at 1 so that the expected 0 must have been written by the call.
      DWORD play = 1;
      buffer->GetCurrentPosition(&play, nullptr);
      EXPECT_EQ(play, 0u);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    buffer->Release();
    ds->Release();
    device.Finish();
    Wav wav = ReadWav(path);
    ASSERT_EQ(wav.rate, 22050);
    std::vector<int16_t> expected = Expected(format, data);
    size_t first = FirstSound(wav.samples);
    // Counts how many samples match the buffer repeated end to end. Playing once must stop the
    // count at exactly one round of 8820 samples: the next comparison wraps to the first noise
    // sample, which is never 0, and meets silence.
    size_t i = 0;
    while (2 * first + i < wav.samples.size() && wav.samples[2 * first + i] == expected[i % expected.size()]) ++i;
    if (looping) {
      EXPECT_GE(i, expected.size() * 2);  // more than two rounds, then the stop
    } else {
      EXPECT_EQ(i, expected.size());
    }
    // Checking resumes one frame after the first mismatch, and from there on nothing may sound.
    for (size_t j = 2 * first + i + 2; j < wav.samples.size(); ++j) {
      ASSERT_EQ(wav.samples[j], 0) << "after the sound, at sample " << j;
    }
  }
}

TEST(SoundCapture, ResampledTonesComeBackClean) {
  struct Case {
    DWORD streamRate, deviceRate;
  };
  const Case cases[] = {{22050, 44100}, {44100, 48000}, {48000, 44100}, {11025, 44100}, {32000, 22050}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.streamRate << " -> " << c.deviceRate);
    std::string path = TempPath("resampled.wav");
    VirtualDevice device(c.deviceRate, path);
    ASSERT_TRUE(device.ok());
    WAVEFORMATEX format = PcmFormat(c.streamRate, 2, 16);
    const uint32_t frames = c.streamRate / 2;
    // The sides carry different frequencies, so swapped or blended channels would spoil the fit of
    // each.
    std::vector<int16_t> tone = Tone(frames, c.streamRate, 1000, 3000, 0.5);
    std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(tone.data()),
                               reinterpret_cast<uint8_t*>(tone.data() + tone.size()));
    PlayWaveOut(format, bytes, format.nAvgBytesPerSec / 4);
    device.Finish();
    Wav wav = ReadWav(path);
    ASSERT_EQ(wav.rate, static_cast<int>(c.deviceRate));
    size_t first = FirstSound(wav.samples);
    // Walks back over silent frames, leaving last one past the final sounding frame.
    size_t last = wav.samples.size() / 2;
    while (last > first && wav.samples[2 * last - 2] == 0 && wav.samples[2 * last - 1] == 0) --last;
    // The sound lasts as long at the device rate as at its own, give or take the filter's
    // reach of 24 input frames on either side (the last block is done, and the device may be
    // closed, when the filter has taken it in but not yet given out its last frames), and
    // an input frame more where the filter's fading tail rounds to silence.
    double reach = 24.0 * c.deviceRate / c.streamRate;
    // From 22050 to 44100 Hz the reach is 24 * 2 = 48 frames, so the length may lie between 22050
    // - 48 - 2 - 2 = 21998 and 22050 + 96 + 2 = 22148.
    EXPECT_GE(last - first, c.deviceRate / 2 - reach - double(c.deviceRate) / c.streamRate - 2);
    EXPECT_LE(last - first, c.deviceRate / 2 + 2 * reach + 2);
    // Skipping 50 ms keeps the filter's fade-in out of the measurement, and the 250 ms that follow
    // end well before the fade-out. FitTone solves for sine and cosine together, so the phase at
    // the starting point does not matter.
    size_t skip = c.deviceRate / 20, length = c.deviceRate / 4;
    for (int channel = 0; channel < 2; ++channel) {
      double freq = channel ? 3000 : 1000;
      ToneFit fit = FitTone(Channel(wav.samples, channel, first + skip, length), freq, c.deviceRate);
      EXPECT_NEAR(fit.amplitude, 0.5, 0.001) << "channel " << channel;
      EXPECT_GT(fit.snrDb, 75.0) << "channel " << channel;  // 16-bit output allows about 92
    }
  }
}

TEST(SoundCapture, DirectSoundVolumeAndPanAreApplied) {
  struct Case {
    LONG volume, pan;
    double left, right;
  };
  // Volume and pan are in hundredths of a decibel, and the gains are 10^(value / 2000): -600 gives
  // 0.501187. A positive pan lowers the left side and a negative one the right, so pan 1200 leaves
  // 10^(-0.6) = 0.251189 on the left.
  const Case cases[] = {
      {-600, 0, 0.501187, 0.501187},  // -6 dB
      {0, -10000, 1.0, 0.0},          // full left
      {0, 1200, 0.251189, 1.0},       // the left side 12 dB down
      {-10000, 0, 0.0, 0.0},          // silence
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
    std::string path = TempPath("dsound_gain.wav");
    VirtualDevice device(0, path);
    ASSERT_TRUE(device.ok());
    WAVEFORMATEX format = PcmFormat(22050, 2, 16);
    // The same tone on both sides, so a difference between them can come only from the gains.
    std::vector<int16_t> tone = Tone(4410, 22050, 1000, 1000, 0.5);
    std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(tone.data()),
                               reinterpret_cast<uint8_t*>(tone.data() + tone.size()));
    IDirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    // SetVolume and SetPan work only on a buffer created with the matching control flags.
    IDirectSoundBuffer* buffer =
        CreateBuffer(ds, format, static_cast<DWORD>(bytes.size()), DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN);
    ASSERT_NE(buffer, nullptr);
    Fill(buffer, bytes);
    ASSERT_EQ(buffer->SetVolume(c.volume), DS_OK);
    ASSERT_EQ(buffer->SetPan(c.pan), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    ASSERT_TRUE(WaitUntil([&] { return !Playing(buffer); }, 5000));
    buffer->Release();
    ds->Release();
    device.Finish();
    Wav wav = ReadWav(path);
    size_t first = FirstSound(wav.samples);
    // With both sides silent FirstSound runs to the end and returns the frame count. There is no
    // tone to fit, so the case ends here.
    if (c.left == 0 && c.right == 0) {
      EXPECT_EQ(first, wav.samples.size() / 2);
      continue;
    }
    for (int channel = 0; channel < 2; ++channel) {
      // The sine starts at 0, so the first sounding frame is just after the true start; 4000 of
      // the 4410 frames stay clear of the end.
      ToneFit fit = FitTone(Channel(wav.samples, channel, first, 4000), 1000, 22050);
      EXPECT_NEAR(fit.amplitude, 0.5 * (channel ? c.right : c.left), 0.002) << "channel " << channel;
    }
  }
}

TEST(SoundCapture, WaveOutVolumeScalesEachSide) {
  std::string path = TempPath("waveout_volume.wav");
  VirtualDevice device(0, path);
  ASSERT_TRUE(device.ok());
  // The low word is the left side and the high word the right: 0x4000 / 65535 is about 0.25, which
  // brings the 0.5 tone to 0.125.
  ASSERT_EQ(waveOutSetVolume(nullptr, 0xFFFF4000), kOk);  // left a quarter, right full
  WAVEFORMATEX format = PcmFormat(22050, 2, 16);
  std::vector<int16_t> tone = Tone(4410, 22050, 1000, 1000, 0.5);
  std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(tone.data()),
                             reinterpret_cast<uint8_t*>(tone.data() + tone.size()));
  PlayWaveOut(format, bytes, static_cast<DWORD>(bytes.size()));
  // Full volume is put back only after PlayWaveOut has waited for the sound to end, so the change
  // does not touch the tone being measured.
  ASSERT_EQ(waveOutSetVolume(nullptr, 0xFFFFFFFF), kOk);
  device.Finish();
  Wav wav = ReadWav(path);
  size_t first = FirstSound(wav.samples);
  EXPECT_NEAR(FitTone(Channel(wav.samples, 0, first, 4000), 1000, 22050).amplitude, 0.5 * 0x4000 / 65535.0, 0.002);
  EXPECT_NEAR(FitTone(Channel(wav.samples, 1, first, 4000), 1000, 22050).amplitude, 0.5, 0.002);
}

TEST(SoundCapture, StreamsAreMixedIntoOneOutput) {
  std::string path = TempPath("mixed.wav");
  VirtualDevice device(0, path);
  ASSERT_TRUE(device.ok());
  WAVEFORMATEX format = PcmFormat(22050, 2, 16);
  // Two devices holding constant frames: where both play, the output is their sum.
  auto constant = [](int16_t left, int16_t right, size_t frames) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < frames; ++i) {
      for (int16_t v : {left, right}) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
      }
    }
    return bytes;
  };
  // The levels are chosen so that each state has its own pair: a alone 1000 and 3000, both 1500
  // and -4000, b alone 500 and -7000. Each stream lasts half a second.
  std::vector<uint8_t> a = constant(1000, 3000, 11025), b = constant(500, -7000, 11025);
  HWAVEOUT ha = nullptr, hb = nullptr;
  ASSERT_EQ(waveOutOpen(&ha, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), kOk);
  ASSERT_EQ(waveOutOpen(&hb, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), kOk);
  WAVEHDR wa = {}, wb = {};
  wa.lpData = reinterpret_cast<LPSTR>(a.data());
  wa.dwBufferLength = static_cast<DWORD>(a.size());
  wb.lpData = reinterpret_cast<LPSTR>(b.data());
  wb.dwBufferLength = static_cast<DWORD>(b.size());
  ASSERT_EQ(waveOutPrepareHeader(ha, &wa, sizeof wa), kOk);
  ASSERT_EQ(waveOutPrepareHeader(hb, &wb, sizeof wb), kOk);
  ASSERT_EQ(waveOutWrite(ha, &wa, sizeof wa), kOk);
  // The head start gives a about 2205 frames alone, above the 1000 required, and leaves roughly
  // 400 ms or 8820 frames of overlap, above the 5000 required.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(waveOutWrite(hb, &wb, sizeof wb), kOk);
  ASSERT_TRUE(WaitUntil([&] { return (Flags(wa) & WHDR_DONE) && (Flags(wb) & WHDR_DONE); }, 5000));
  waveOutUnprepareHeader(ha, &wa, sizeof wa);
  waveOutUnprepareHeader(hb, &wb, sizeof wb);
  waveOutClose(ha);
  waveOutClose(hb);
  device.Finish();
  Wav wav = ReadWav(path);
  size_t onlyA = 0, both = 0, onlyB = 0, other = 0;
  for (size_t i = 0; 2 * i + 1 < wav.samples.size(); ++i) {
    int16_t l = wav.samples[2 * i], r = wav.samples[2 * i + 1];
    if (l == 1000 && r == 3000) {
      ++onlyA;
    } else if (l == 1500 && r == -4000) {
      ++both;
    } else if (l == 500 && r == -7000) {
      ++onlyB;
    } else if (l || r) {
      // Non-zero frames outside the three pairs would mean a wrong gain, a click or misaligned
      // channels.
      ++other;
    }
  }
  // How far the streams overlap depends on timing, but each must contribute its 11025 frames
  // exactly once, alone or mixed.
  EXPECT_EQ(onlyA + both, 11025u);
  EXPECT_EQ(onlyB + both, 11025u);
  EXPECT_GT(both, 5000u);
  EXPECT_GT(onlyA, 1000u);
  EXPECT_EQ(other, 0u);
}

}  // namespace
