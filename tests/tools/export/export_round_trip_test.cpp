// Exported files read back: lossless pictures exact, 4:2:0 pictures close, the sound in sync with them.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "tests/tools/export/export_fixture.h"
#include "tests/tools/export/webm_decode.h"
#include "tests/tools/export/webm_file.h"

namespace {

struct PictureCase {
  const char* name;
  int width, height, frames;
  bool interlace, doubled;
  unsigned scale;
};

class ExportPictures : public ::testing::TestWithParam<PictureCase> {};

// Lossless VP9 gives back every frame exactly, through its palette, at the frame's time.
TEST_P(ExportPictures, LosslessRoundTripIsExact) {
  const PictureCase& c = GetParam();
  EncodeOptions options;
  options.interlace = c.interlace;
  options.doubled = c.doubled;
  const std::string video = MakeVideo(std::string(c.name) + ".vxo", c.width, c.height, c.frames, options);
  ASSERT_FALSE(video.empty());
  const DecodedFile decoded = DecodeFile(video);
  ASSERT_EQ(decoded.error, "");
  const std::string out = TempPath(std::string(c.name) + ".webm");
  const ToolRun run = RunExport({video, "--out", out, "--lossless", "--scale", std::to_string(c.scale)});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");  // no progress line when stderr is not a terminal

  const WebmFile webm = ReadWebm(out);
  ASSERT_TRUE(webm.parsed);
  EXPECT_EQ(webm.docType, "webm");
  ASSERT_EQ(webm.tracks.size(), 1u);  // no sound: a video-only file
  const WebmTrack& track = webm.tracks[0];
  EXPECT_EQ(track.codec, "V_VP9");
  EXPECT_EQ(track.width, unsigned(c.width) * c.scale);
  EXPECT_EQ(track.height, unsigned(c.height) * c.scale);  // the reported height: doubled modes too
  EXPECT_EQ(track.defaultDuration, 66670000u);            // 15 frames a second (frame time 6667)
  EXPECT_EQ(track.matrix, 0);                             // identity: the planes are G, B, R
  EXPECT_NEAR(webm.duration, c.frames * 66.67, 0.01);

  const auto blocks = webm.Blocks(track.number);
  ASSERT_EQ(blocks.size(), size_t(c.frames));
  EXPECT_TRUE(blocks[0]->key);
  EXPECT_EQ(webm.cuePoints, 1u);    // the key frame that starts the only cluster
  EXPECT_EQ(webm.seekEntries, 3u);  // info, tracks and cues
  for (int k = 0; k < c.frames; ++k) EXPECT_EQ(blocks[k]->ns, (int64_t(k) * 6667 + 50) / 100 * 1000000) << k;
  const Vp9Decoded pictures = DecodeVp9(blocks);
  ASSERT_FALSE(pictures.failed);
  EXPECT_TRUE(pictures.lossless444);
  ASSERT_EQ(pictures.pictures.size(), size_t(c.frames));
  for (int k = 0; k < c.frames; ++k)
    ASSERT_EQ(pictures.pictures[k].rgb, ScaledRgb(decoded, k, c.width, c.height, c.scale)) << "frame " << k;
}

INSTANTIATE_TEST_SUITE_P(Modes, ExportPictures,
                         ::testing::Values(PictureCase{"plain1", 48, 32, 6, false, false, 1},
                                           PictureCase{"plain2", 48, 32, 6, false, false, 2},
                                           PictureCase{"doubled1", 40, 32, 4, false, true, 1},
                                           PictureCase{"interlaced2", 40, 32, 4, true, false, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += double(a[i] - b[i]) * (a[i] - b[i]);
  return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(a.size()) / sum);
}

// Frames shorter than a millisecond (100000 a second) each keep a timestamp of their own:
// the file counts 10-microsecond ticks then.
TEST(ExportTimestamps, FastFramesKeepTheirOwnTimes) {
  EncodeOptions options;
  options.frameRate = -1;  // 10 microseconds a frame
  const std::string video = MakeVideo("fast.vxo", 16, 16, 5, options);
  ASSERT_FALSE(video.empty());
  const std::string out = TempPath("fast.webm");
  const ToolRun run = RunExport({video, "--out", out, "--lossless"});
  ASSERT_EQ(run.status, 0) << run.err;
  const WebmFile webm = ReadWebm(out);
  ASSERT_TRUE(webm.parsed);
  EXPECT_EQ(webm.timestampScale, 10000u);
  const auto blocks = webm.Blocks(webm.tracks[0].number);
  ASSERT_EQ(blocks.size(), 5u);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(blocks[k]->ns, k * 10000) << k;
}

// An RGB picture as 4:2:0 keeps it (BT.601, studio range, each chroma sample the mean of
// its 2 x 2 pixels), made independently of the exporter's own conversion.
std::vector<uint8_t> Subsampled(const std::vector<uint8_t>& rgb, unsigned width, unsigned height) {
  std::vector<uint8_t> out(rgb.size());
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x) {
      const uint8_t* p = rgb.data() + 3 * (size_t(y) * width + x);
      const double luma = std::round(16 + (65.738 * p[0] + 129.057 * p[1] + 25.064 * p[2]) / 256);
      double u = 0, v = 0;
      const unsigned x0 = x & ~1u, y0 = y & ~1u;
      for (unsigned yy = y0; yy < y0 + 2; ++yy)
        for (unsigned xx = x0; xx < x0 + 2; ++xx) {
          const uint8_t* q = rgb.data() + 3 * (size_t(std::min(yy, height - 1)) * width + std::min(xx, width - 1));
          u += (-37.945 * q[0] - 74.494 * q[1] + 112.439 * q[2]) / 256 / 4;
          v += (112.439 * q[0] - 94.154 * q[1] - 18.285 * q[2]) / 256 / 4;
        }
      u = std::round(u);
      v = std::round(v);
      const double l = 1.164383 * (luma - 16);
      uint8_t* o = out.data() + 3 * (size_t(y) * width + x);
      o[0] = Clamp(l + 1.596027 * v);
      o[1] = Clamp(l - 0.391762 * u - 0.812968 * v);
      o[2] = Clamp(l + 2.017232 * u);
    }
  return out;
}

struct QualityCase {
  const char* name;
  int width, height;
  std::vector<std::string> options;
  unsigned scale;   // expected
  bool subsampled;  // compared with the pictures as 4:2:0 keeps them, else with the pictures
  double psnr;      // dB at least
};

class ExportQuality : public ::testing::TestWithParam<QualityCase> {};

// The default is profile 0, 4:2:0, which every player decodes, at 38 dB or better: a
// picture under 400 pixels wide is doubled, and each pixel keeps its colour. At odd scales
// colours that change from pixel to pixel are averaged, as 4:2:0 does, and the finer
// detail costs a few dB.
TEST_P(ExportQuality, PicturesStayClose) {
  const QualityCase& c = GetParam();
  constexpr size_t kFrames = 4;
  const std::string video = MakeVideo(std::string(c.name) + ".vxo", c.width, c.height, kFrames, EncodeOptions{});
  ASSERT_FALSE(video.empty());
  const DecodedFile decoded = DecodeFile(video);
  const std::string out = TempPath(std::string(c.name) + ".webm");
  std::vector<std::string> args = {video, "--out", out};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const ToolRun run = RunExport(args);
  ASSERT_EQ(run.status, 0) << run.err;
  const WebmFile webm = ReadWebm(out);
  ASSERT_TRUE(webm.parsed);
  ASSERT_EQ(webm.tracks.size(), 1u);
  EXPECT_EQ(webm.tracks[0].width, c.width * c.scale);
  EXPECT_EQ(webm.tracks[0].matrix, 6);  // BT.601
  const Vp9Decoded pictures = DecodeVp9(webm.Blocks(webm.tracks[0].number));
  ASSERT_EQ(pictures.pictures.size(), kFrames);
  EXPECT_FALSE(pictures.lossless444);
  std::vector<uint8_t> all, expected;
  for (size_t k = 0; k < kFrames; ++k) {
    all.insert(all.end(), pictures.pictures[k].rgb.begin(), pictures.pictures[k].rgb.end());
    std::vector<uint8_t> frame = ScaledRgb(decoded, k, c.width, c.height, c.scale);
    if (c.subsampled) frame = Subsampled(frame, c.width * c.scale, c.height * c.scale);
    expected.insert(expected.end(), frame.begin(), frame.end());
  }
  ASSERT_EQ(all.size(), expected.size());
  EXPECT_GE(Psnr(all, expected), c.psnr);
}

INSTANTIATE_TEST_SUITE_P(Scales, ExportQuality,
                         ::testing::Values(QualityCase{"default", 320, 240, {}, 2, false, 38.0},
                                           QualityCase{"odd_scale", 60, 44, {"--scale", "3"}, 3, true, 34.0},
                                           QualityCase{"wide", 404, 48, {}, 1, true, 34.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The frequency with the most energy in a stretch of one channel (Hann window, FFT).
double PeakHertz(const std::vector<float>& samples, unsigned channels, size_t first, size_t n) {
  std::vector<std::complex<double>> x(n);
  for (size_t i = 0; i < n; ++i)
    x[i] = samples[(first + i) * channels] * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n)));
  for (size_t i = 1, j = 0; i < n; ++i) {  // bit reversal, then butterflies
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w = std::polar(1.0, -2 * M_PI / double(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> wk = 1;
      for (size_t k = 0; k < len / 2; ++k, wk *= w) {
        const std::complex<double> a = x[i + k], b = x[i + k + len / 2] * wk;
        x[i + k] = a + b;
        x[i + k + len / 2] = a - b;
      }
    }
  }
  size_t best = 1;
  for (size_t k = 1; k < n / 2; ++k)
    if (std::abs(x[k]) > std::abs(x[best])) best = k;
  return double(best) * 48000.0 / double(n);
}

struct SoundCase {
  const char* name;
  std::vector<TrackRequest> tracks;  // paths filled in by the test: track t sounds at hertz[t]
  std::vector<double> hertz;
  std::vector<std::string> extra;  // options of the export
  double expectedHertz;
  unsigned channels;
};

class ExportSound : public ::testing::TestWithParam<SoundCase> {};

// The sound lasts as long as the pictures, keeps its pitch and starts where its frame
// does, though the file carries it a second ahead of the pictures.
TEST_P(ExportSound, OpusTrackIsInSyncWithThePictures) {
  const SoundCase& c = GetParam();
  constexpr int kFrames = 30;       // 2 s at 15 frames a second
  constexpr double kSilence = 0.6;  // the tone starts at frame 9
  EncodeOptions options;
  for (size_t i = 0; i < c.tracks.size(); ++i) {
    TrackRequest t = c.tracks[i];
    const int rate = t.codec == SoundCodec::kDpcm ? 11025 : 22050;
    t.path = WriteToneWav(
        std::string(c.name) + std::to_string(i) + ".wav", rate, int(i % 2 ? 1 : 2), 2.0, c.hertz[i], kSilence);
    options.tracks.push_back(t);
  }
  const std::string video = MakeVideo(std::string(c.name) + ".vxo", 32, 32, kFrames, options);
  ASSERT_FALSE(video.empty());
  const std::string out = TempPath(std::string(c.name) + ".webm");
  std::vector<std::string> args = {video, "--out", out};
  args.insert(args.end(), c.extra.begin(), c.extra.end());
  const ToolRun run = RunExport(args);
  ASSERT_EQ(run.status, 0) << run.err;

  const WebmFile webm = ReadWebm(out);
  ASSERT_TRUE(webm.parsed);
  const WebmTrack* opus = webm.Track("A_OPUS");
  ASSERT_NE(opus, nullptr);
  EXPECT_EQ(opus->channels, c.channels);
  EXPECT_EQ(opus->rate, 48000.0);
  for (size_t i = 1; i < webm.blocks.size(); ++i)  // the two tracks interleaved in time order
    EXPECT_LE(webm.blocks[i - 1].ns, webm.blocks[i].ns) << "block " << i;
  const OpusDecoded sound = DecodeOpus(*opus, webm.Blocks(opus->number));
  ASSERT_FALSE(sound.failed);
  const double seconds = double(sound.samples.size() / c.channels) / 48000.0;
  EXPECT_NEAR(seconds, kFrames * 0.06667, 0.06667);
  size_t onset = 0;
  while (onset < sound.samples.size() / c.channels && std::fabs(sound.samples[onset * c.channels]) < 0.2) ++onset;
  EXPECT_NEAR(double(onset) / 48000.0, kSilence, 0.01);
  EXPECT_NEAR(PeakHertz(sound.samples, c.channels, 48000, 16384), c.expectedHertz, 48000.0 / 16384);
}

TrackRequest Track(int index, SoundCodec codec) {
  TrackRequest t;
  t.index = index;
  t.codec = codec;
  return t;
}

INSTANTIATE_TEST_SUITE_P(
    Tracks, ExportSound,
    ::testing::Values(
        SoundCase{"stereo_pcm", {Track(0, SoundCodec::kPcm)}, {1000}, {}, 1000, 2},
        SoundCase{"clock_track", {Track(1, SoundCodec::kPcm), Track(3, SoundCodec::kDpcm)}, {600, 1500}, {}, 600, 2},
        SoundCase{"chosen_track",
                  {Track(1, SoundCodec::kPcm), Track(3, SoundCodec::kDpcm)},
                  {600, 1500},
                  {"--track", "3"},
                  1500,
                  1},
        SoundCase{"transform", {Track(0, SoundCodec::kRdft)}, {440}, {"--lossless"}, 440, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
