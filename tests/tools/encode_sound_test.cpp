// Encoding sound tracks: PCM, DPCM and transform tracks against their input, quality and the sound's lead.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>

#include "decode/dpcm.h"
#include "decode/transform_decoder.h"
#include "tests/tools/encode_fixture.h"

namespace {

// A few seconds of music-like sound: notes with decaying harmonics and envelopes, panned,
// with a little noise.
std::vector<int16_t> Music(int rate, int channels, double seconds) {
  const size_t frames = size_t(rate * seconds);
  std::vector<int16_t> out(frames * channels);
  const double notes[] = {220.0, 277.2, 329.6, 440.0, 392.0, 349.2, 293.7, 261.6};
  uint32_t seed = 1;
  for (size_t i = 0; i < frames; ++i) {
    const double t = double(i) / rate;
    double left = 0, right = 0;
    for (int v = 0; v < 3; ++v) {
      const double length = 0.25 * (v + 1);
      const int note = int(t / length + v * 3) % 8;
      const double phase = std::fmod(t, length), env = std::exp(-3.0 * phase / length) * std::min(1.0, phase * 200);
      double s = 0;
      for (int h = 1; h <= 6; ++h) s += std::sin(2 * M_PI * notes[note] * (v + 1) * 0.5 * h * t) / h;
      left += s * env * (0.3 + 0.2 * v);
      right += s * env * (0.7 - 0.2 * v);
    }
    seed = seed * 1103515245u + 12345u;
    const double noise = ((seed >> 16) / 65536.0 - 0.5) * 0.01;
    const double l = std::clamp((left + noise) * 6000, -32768.0, 32767.0);
    const double r = std::clamp((right + noise) * 6000, -32768.0, 32767.0);
    if (channels == 1) {
      out[i] = int16_t(std::lround((l + r) / 2));
    } else {
      out[2 * i] = int16_t(std::lround(l));
      out[2 * i + 1] = int16_t(std::lround(r));
    }
  }
  return out;
}

void WriteWav(const std::string& path, const std::vector<int16_t>& samples, int rate, int channels, int bits) {
  SF_INFO info = {};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | (bits == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  sf_writef_short(f, samples.data(), sf_count_t(samples.size() / channels));
  sf_close(f);
}

std::vector<TestPicture> SmallPictures(int frames) {
  std::vector<TestPicture> p;
  for (int k = 0; k < frames; ++k) p.push_back(ShapesPicture(32, 16, k));
  return p;
}

struct Encoded {
  DecodedFile file;
  EncodeSummary summary;
};

Encoded EncodeWithTrack(const std::string& name, const std::vector<TestPicture>& pictures, int track,
                        const std::string& wav, SoundCodec codec, int32_t frameRate = -6667, int quality = 5) {
  Encoded e;
  EncodeOptions options;
  options.frameRate = frameRate;
  TrackRequest t;
  t.index = track;
  t.path = wav;
  t.codec = codec;
  t.quality = quality;
  options.tracks.push_back(t);
  std::string error, path = TempPath(name + ".vxo");
  EXPECT_TRUE(EncodeVexo(options, SourceOf(pictures), path, &e.summary, &error)) << error;
  e.file = DecodeFile(path);
  EXPECT_EQ(e.file.error, "");
  return e;
}

// The samples of a PCM track's chunks over the regular frames.
std::vector<uint8_t> PcmBytes(const DecodedFile& d, int track) {
  std::vector<uint8_t> out;
  for (size_t k = 0; k < d.header.frameCount; ++k) {
    const std::vector<uint8_t>& c = d.chunks[k][track];
    if (!c.empty()) out.insert(out.end(), c.begin() + 4, c.end());
  }
  return out;
}

TEST(EncodeSound, PcmTracksCarryTheInputSamplesFrameByFrame) {
  const struct { int rate, channels, bits, track; } cases[] = {{22050, 2, 16, 0}, {11025, 1, 8, 3}, {8000, 1, 16, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    std::vector<int16_t> music = Music(c.rate, c.channels, 1.5);
    if (c.bits == 8)
      for (int16_t& s : music) s = int16_t(s & ~255);
    const std::string wav = TempPath("pcm.wav");
    WriteWav(wav, music, c.rate, c.channels, c.bits);
    Encoded e = EncodeWithTrack("pcm", SmallPictures(30), c.track, wav, SoundCodec::kPcm);
    const uint32_t info = e.file.header.trackInfo[c.track];
    EXPECT_EQ(info & 0xFFFFFF, uint32_t(c.rate));
    EXPECT_EQ((info >> 28) & 1, uint32_t(c.channels == 2));
    EXPECT_EQ((info >> 29) & 1, uint32_t(c.bits == 16));
    EXPECT_EQ((info >> 30) & 3, 1u);  // present, not compressed
    std::vector<uint8_t> bytes = PcmBytes(e.file, c.track);
    // 30 frames of 66.67 ms and the lead of 15: 3 s of sound, the input's 1.5 s followed
    // by silence.
    const size_t bytesPerSecond = size_t(c.rate) * c.channels * c.bits / 8;
    EXPECT_NEAR(double(bytes.size()), 45 * 0.06667 * bytesPerSecond, 8.0);
    for (size_t i = 0; i < bytes.size(); i += c.bits / 8) {
      const size_t n = i / (c.bits / 8);
      const int16_t want = n < music.size() ? music[n] : 0;
      const int16_t got = c.bits == 8 ? int16_t((bytes[i] - 128) * 256) : int16_t(bytes[i] | bytes[i + 1] << 8);
      ASSERT_EQ(got, want) << "sample " << n;
    }
    for (size_t k = 0; k < 30; ++k) EXPECT_EQ(e.file.chunks[k][c.track].size() % 4, 0u);
  }
}

// Decodes every DPCM chunk of the regular frames into one buffer.
std::vector<uint8_t> DpcmBytes(const DecodedFile& d, int track, uint64_t* codedBytes) {
  std::vector<uint8_t> out;
  std::vector<uint32_t> scratch(DPCM_SCRATCH_SIZE / 4);
  *codedBytes = 0;
  for (size_t k = 0; k < d.header.frameCount; ++k) {
    const std::vector<uint8_t>& c = d.chunks[k][track];
    if (c.empty()) continue;
    *codedBytes += c.size();
    const uint32_t length = Word(c.data() + 4);
    std::vector<uint8_t> ring(length + 4, 0xEE);
    const uint32_t written = DpcmDecode(
        c.data() + 8, c.data() + c.size(), length, scratch.data(), ring.data(), ring.data() + ring.size(), ring.data());
    EXPECT_EQ(written, length) << "frame " << k;
    out.insert(out.end(), ring.begin(), ring.begin() + length);
  }
  return out;
}

TEST(EncodeSound, DpcmTracksDecodeToExactlyTheInputSamples) {
  const struct { int rate, channels, bits; } cases[] = {{22050, 2, 16}, {22050, 1, 16}, {11025, 2, 8}, {8000, 1, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels, " +
                 std::to_string(c.bits) + " bits");
    std::vector<int16_t> music = Music(c.rate, c.channels, 1.5);
    if (c.bits == 8)
      for (int16_t& s : music) s = int16_t(s & ~255);
    music[100 * c.channels] = c.bits == 8 ? 32512 : 32767;  // large steps wrap modulo the sample size
    music[101 * c.channels] = -32768;
    const std::string wav = TempPath("dpcm.wav");
    WriteWav(wav, music, c.rate, c.channels, c.bits);
    Encoded e = EncodeWithTrack("dpcm", SmallPictures(30), 2, wav, SoundCodec::kDpcm);
    EXPECT_EQ(e.file.header.trackInfo[2] >> 29, 6u | (c.bits == 16 ? 1u : 0u));  // compressed, present
    uint64_t coded = 0;
    std::vector<uint8_t> bytes = DpcmBytes(e.file, 2, &coded);
    const size_t bytesPerSecond = size_t(c.rate) * c.channels * c.bits / 8;
    EXPECT_NEAR(double(bytes.size()), 45 * 0.06667 * bytesPerSecond, 8.0);  // 30 frames, a lead of 15
    for (size_t i = 0; i < bytes.size(); i += c.bits / 8) {
      const size_t n = i / (c.bits / 8);
      const int16_t want = n < music.size() ? music[n] : 0;
      const int16_t got = c.bits == 8 ? int16_t((bytes[i] - 128) * 256) : int16_t(bytes[i] | bytes[i + 1] << 8);
      ASSERT_EQ(got, want) << "sample " << n;
    }
    EXPECT_LT(coded, bytes.size()) << "DPCM is smaller than PCM";
    std::printf("dpcm %d Hz %d ch %d-bit: %.3f of PCM\n", c.rate, c.channels, c.bits, double(coded) / bytes.size());
  }
}

// Decodes every transform chunk of the regular frames as the audio feed does.
std::vector<int16_t> TransformSamples(const DecodedFile& d, int track, uint64_t* codedBytes) {
  const uint32_t info = d.header.trackInfo[track];
  TransformDecoder* dec = TransformOpen(info & 0xFFFFFF, (info >> 28) & 1 ? 2 : 1, (info >> 26) & 1);
  std::vector<int16_t> out;
  *codedBytes = 0;
  for (size_t k = 0; k < d.header.frameCount; ++k) {
    const std::vector<uint8_t>& c = d.chunks[k][track];
    if (c.empty()) continue;
    *codedBytes += c.size();
    const uint32_t want = Word(c.data() + 4);
    const uint8_t* p = c.data() + 8;
    uint32_t produced = 0;
    while (produced < want) {
      const int16_t* samples;
      uint32_t n;
      TransformDecodeBlock(dec, &samples, &n, p, c.data() + c.size(), &p);
      out.insert(out.end(), samples, samples + n / 2);
      produced += n;
    }
    EXPECT_EQ(produced, want);
    EXPECT_EQ(p, c.data() + c.size()) << "frame " << k;
  }
  TransformClose(dec);
  return out;
}

double SnrDb(const std::vector<int16_t>& input, const std::vector<int16_t>& output) {
  double signal = 0, noise = 0;
  for (size_t i = 0; i < input.size() && i < output.size(); ++i) {
    signal += double(input[i]) * input[i];
    noise += double(input[i] - output[i]) * (input[i] - output[i]);
  }
  return 10 * std::log10(signal / std::max(noise, 1.0));
}

TEST(EncodeSound, TransformTracksMeetTheQualityAndSizeBar) {
  const struct {
    SoundCodec codec;
    int rate, channels;
  } cases[] = {{SoundCodec::kDct, 22050, 2},
               {SoundCodec::kRdft, 22050, 2},
               {SoundCodec::kDct, 44100, 1},
               {SoundCodec::kRdft, 11025, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(CodecName(c.codec)) + " " + std::to_string(c.rate));
    std::vector<int16_t> music = Music(c.rate, c.channels, 3.0);
    const std::string wav = TempPath("music.wav");
    WriteWav(wav, music, c.rate, c.channels, 16);
    Encoded e = EncodeWithTrack("transform", SmallPictures(45), 1, wav, c.codec);
    const uint32_t info = e.file.header.trackInfo[1];
    // Transform (27, and 26 for the DCT), stereo (28), 16-bit, present, compressed.
    EXPECT_EQ(info >> 26, (c.codec == SoundCodec::kDct ? 0x3Bu : 0x3Au) | (c.channels == 2 ? 4u : 0u));
    uint64_t coded = 0;
    std::vector<int16_t> decoded = TransformSamples(e.file, 1, &coded);
    ASSERT_GE(decoded.size(), music.size());
    const double snr = SnrDb(music, decoded);
    const double ratio = double(coded) / (2.0 * music.size());
    std::printf(
        "%s %d Hz %d ch: SNR %.1f dB, %.3f of 16-bit PCM\n", CodecName(c.codec), c.rate, c.channels, snr, ratio);
    EXPECT_GE(snr, 20.0);
    EXPECT_LE(ratio, 0.2);
  }
}

TEST(EncodeSound, TransformQualityTradesSizeForFidelity) {
  std::vector<int16_t> music = Music(22050, 1, 2.0);
  const std::string wav = TempPath("quality.wav");
  WriteWav(wav, music, 22050, 1, 16);
  double lastSnr = 0;
  uint64_t lastSize = 0;
  for (int quality : {1, 5, 10}) {
    SCOPED_TRACE(quality);
    Encoded e = EncodeWithTrack("quality", SmallPictures(30), 0, wav, SoundCodec::kRdft, -6667, quality);
    uint64_t coded = 0;
    const double snr = SnrDb(music, TransformSamples(e.file, 0, &coded));
    EXPECT_GT(snr, lastSnr + 3);
    EXPECT_GT(coded, lastSize);
    lastSnr = snr;
    lastSize = coded;
  }
}

}  // namespace

namespace {

// At 30 frames a second a 22050 Hz transform block lasts longer than a frame. A frame
// without a chunk for the clock track feeds no track, so the other tracks' sound of such
// a frame must travel with the next frame that has one.
TEST(EncodeSound, FramesWithoutATransformBlockPassTheirSoundOn) {
  std::vector<int16_t> music = Music(22050, 2, 2.0);
  const std::string wav = TempPath("carry.wav");
  WriteWav(wav, music, 22050, 2, 16);
  EncodeOptions options;
  options.frameRate = -3333;
  TrackRequest dct;
  dct.index = 0;
  dct.path = wav;
  dct.codec = SoundCodec::kDct;
  TrackRequest pcm = dct;
  pcm.index = 1;
  pcm.codec = SoundCodec::kPcm;
  options.tracks = {dct, pcm};
  EncodeSummary summary;
  std::string error, path = TempPath("carry.vxo");
  ASSERT_TRUE(EncodeVexo(options, SourceOf(SmallPictures(60)), path, &summary, &error)) << error;
  DecodedFile d = DecodeFile(path);
  ASSERT_EQ(d.error, "");
  int withoutBlock = 0;
  for (size_t k = 0; k < 60; ++k) {
    EXPECT_EQ(d.chunks[k][0].empty(), d.chunks[k][1].empty()) << "frame " << k;
    withoutBlock += d.chunks[k][0].empty();
  }
  EXPECT_GT(withoutBlock, 0);
  std::vector<uint8_t> bytes = PcmBytes(d, 1);
  // 60 frames of 33.33 ms and a lead of 31, silent after the input.
  ASSERT_NEAR(double(bytes.size()), 91 * 0.03333 * 2 * music.size() / 2.0, 32);
  const size_t videoBytes = (60ull * 3333 * 88200 / 100000) & ~3ull;  // the sound kept: the video's length
  EXPECT_EQ(0, std::memcmp(bytes.data(), music.data(), videoBytes));
}

// The player's clock paces each frame by the sound delivered up to it, so the sound must
// run ahead: frame 0 carries one second more than its own, each later frame one frame's
// worth; a ring file's sound goes on from its start, so a loop through the ring frame
// continues it without a gap.
TEST(EncodeSound, SoundLeadsThePicturesByOneSecond) {
  const int rate = 8000;
  std::vector<int16_t> music = Music(rate, 1, 2.0);
  const std::string wav = TempPath("lead.wav");
  WriteWav(wav, music, rate, 1, 16);
  for (bool ring : {false, true}) {
    SCOPED_TRACE(ring ? "ring" : "no ring");
    EncodeOptions options;
    options.frameRate = 100;  // ten frames a second: 1600 bytes a frame
    options.ring = ring;
    TrackRequest pcm;
    pcm.index = 0;
    pcm.path = wav;
    options.tracks = {pcm};
    EncodeSummary summary;
    std::string error, path = TempPath("lead.vxo");
    ASSERT_TRUE(EncodeVexo(options, SourceOf(SmallPictures(20)), path, &summary, &error)) << error;
    DecodedFile d = DecodeFile(path);
    ASSERT_EQ(d.error, "");
    EXPECT_EQ(d.chunks[0][0].size(), 4u + 11 * 1600);
    for (size_t k = 1; k < 20; ++k) EXPECT_EQ(d.chunks[k][0].size(), 4u + 1600) << "frame " << k;
    std::vector<uint8_t> bytes = PcmBytes(d, 0);
    ASSERT_EQ(bytes.size(), 30u * 1600);
    EXPECT_EQ(0, std::memcmp(bytes.data(), music.data(), 20 * 1600));
    // After the video's 2 s: silence, or the start again.
    std::vector<uint8_t> after(bytes.begin() + 20 * 1600, bytes.end());
    std::vector<uint8_t> want(10 * 1600, 0);
    if (ring) std::memcpy(want.data(), music.data(), want.size());
    EXPECT_EQ(after, want);
    if (ring) {
      // The ring frame goes on with the sound of frame 10, as frame 0 would have after
      // the start of the sound the last frames carried.
      const std::vector<uint8_t>& c = d.chunks[20][0];
      ASSERT_EQ(c.size(), 4u + 1600);
      EXPECT_EQ(0, std::memcmp(c.data() + 4, reinterpret_cast<const uint8_t*>(music.data()) + 10 * 1600, 1600));
    }
  }
}

}  // namespace
