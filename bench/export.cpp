// vexotool export at its default settings: a 10 s 320x240 video at 15 frames a second with
// stereo transform-coded sound, made with our encoder, exported to WebM (VP9 enlarged
// twice, Opus). Counters: seconds of video exported per second, and the PSNR of the
// default picture quality against the decoded frames (VP9 decoded back with libvpx).
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <vpx/vp8dx.h>
#include <unistd.h>
#include <vpx/vpx_decoder.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/moving_shapes.h"
#include "tools/vexotool/commands.h"
#include "tools/vexotool/encode/encoder.h"
#include "tools/vexotool/export/picture_planes.h"
#include "tools/vexotool/export/vp9_encoder.h"

namespace {

// Measures the export command's speed, and separately the picture quality of the VP9 encoder it
// relies on. Video encodes the source file with its sound on first use, and the speed benchmark
// runs the command on that file. The quality benchmark skips files: it passes each generated
// picture to the encoder, decodes the packet at once, converts the result to RGB and compares it
// with the palette colours it started from.
constexpr int kWidth = 320, kHeight = 240, kFrames = 150;
constexpr double kSeconds = kFrames / 15.0;

InputImage Picture(int k) { return MovingShapesPicture(k, kWidth, kHeight); }

// A chord, 22050 Hz stereo.
std::string WriteSound() {
  const std::string path = "/tmp/bench_export_" + std::to_string(getpid()) + ".wav";
  SF_INFO info{};
  info.samplerate = 22050;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  std::vector<short> samples;
  for (int i = 0; i < int(kSeconds * 22050); ++i) {
    const double t = i / 22050.0;
    // Two sines of up to 1 each, times 6000, peak at 12000 and so fit in 16 bits. Left and right
    // are pushed in turn, as interleaved stereo needs.
    samples.push_back(short(6000 * (std::sin(2 * M_PI * 440 * t) + std::sin(2 * M_PI * 554 * t))));
    samples.push_back(short(6000 * (std::sin(2 * M_PI * 659 * t) + std::sin(2 * M_PI * 330 * t))));
  }
  // sf_writef_short counts frames, not samples, so the total is halved for the two channels.
  sf_writef_short(f, samples.data(), sf_count_t(samples.size() / 2));
  sf_close(f);
  return path;
}

const std::string& Video() {
  // The static initialiser encodes once per process, however often the benchmark is called. The
  // WAV file is needed only until the encode ends.
  static const std::string path = [] {
    const std::string out = "/tmp/bench_export_" + std::to_string(getpid()) + ".vxo";
    const std::string sound = WriteSound();
    FrameSource source;
    source.count = kFrames;
    source.load = [](size_t k, InputImage* image, std::string*) {
      *image = Picture(int(k));
      return true;
    };
    EncodeOptions options;
    TrackRequest track;
    track.path = sound;
    track.codec = SoundCodec::kDct;
    options.tracks.push_back(track);
    EncodeSummary summary;
    std::string error;
    if (!EncodeVexo(options, source, out, &summary, &error)) std::fprintf(stderr, "%s\n", error.c_str());
    std::remove(sound.c_str());
    return out;
  }();
  return path;
}

void BM_Export320x240(benchmark::State& state) {
  const std::string out = "/tmp/bench_export_" + std::to_string(getpid()) + ".webm";
  // The video path comes first, with no command name before it. argv points into these strings, so
  // args must outlive it and not be changed after it is filled.
  std::vector<std::string> args = {Video(), "--out", out};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  for (auto _ : state)
    if (RunExportCommand(int(argv.size()), argv.data()) != 0) state.SkipWithError("export failed");
  std::remove(out.c_str());
  state.counters["realtime_factor"] =
      benchmark::Counter(kSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
// Uses wall-clock time, so realtime_factor is seconds of video per elapsed second: 10 s exported
// in 2 s gives 5.
BENCHMARK(BM_Export320x240)->Unit(benchmark::kMillisecond)->UseRealTime();

// The PSNR (RGB) of the default quality over 45 frames enlarged twice.
void BM_DefaultQualityPsnr(benchmark::State& state) {
  double psnr = 0;
  for (auto _ : state) {
    Vp9Encoder encoder;
    Vp9Settings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.scale = 2;
    settings.frameTime = 6667;
    settings.keyInterval = 75;
    std::string error;
    vpx_codec_ctx_t decoder;
    if (!OpenVp9Encoder(&encoder, settings, &error) ||
        vpx_codec_dec_init(&decoder, vpx_codec_vp9_dx(), nullptr, 0) != VPX_CODEC_OK) {
      state.SkipWithError("cannot start the codecs");
      return;
    }
    double squares = 0, values = 0;
    for (int k = 0; k < 45; ++k) {
      const InputImage picture = Picture(k);
      Vp9Frame frame;
      EncodeVp9Frame(&encoder, {picture.pixels.data(), kWidth, kHeight, picture.palette}, uint64_t(k), &frame, &error);
      vpx_codec_decode(&decoder, frame.data.data(), unsigned(frame.data.size()), nullptr, 0);
      vpx_codec_iter_t iter = nullptr;
      const vpx_image_t* img = vpx_codec_get_frame(&decoder, &iter);
      // A frame that yields no picture is left out of both sums, so it doesn't affect the mean.
      if (!img) continue;
      for (unsigned y = 0; y < img->d_h; ++y)
        for (unsigned x = 0; x < img->d_w; ++x) {
          // Limited-range BT.601 to RGB: luma 16 becomes 0 and 235 becomes 255, and chroma is
          // centred on 128. The chroma planes have half the width and height, hence y / 2 and x /
          // 2.
          const double l = 1.164383 * (img->planes[0][y * img->stride[0] + x] - 16);
          const double u = img->planes[1][y / 2 * img->stride[1] + x / 2] - 128;
          const double v = img->planes[2][y / 2 * img->stride[2] + x / 2] - 128;
          const double rgb[3] = {l + 1.596027 * v, l - 0.391762 * u - 0.812968 * v, l + 2.017232 * u};
          // The output is twice the source size, so each source pixel is compared with a 2 x 2
          // block: output (101, 50) belongs to source (50, 25).
          const uint8_t* want = picture.palette + 3 * picture.pixels[(y / 2) * kWidth + x / 2];
          for (int c = 0; c < 3; ++c) {
            // Clamped and rounded as a stored byte would be, so that overshoot beyond 0..255
            // doesn't count as error.
            const double got = std::round(std::fmin(255.0, std::fmax(0.0, rgb[c])));
            squares += (got - want[c]) * (got - want[c]);
            values += 1;
          }
        }
    }
    CloseVp9Encoder(&encoder);
    vpx_codec_destroy(&decoder);
    // squares / values is the mean squared error over all channels and frames; an error of 65.025
    // gives 10 * log10(1000) = 30 dB.
    psnr = 10 * std::log10(255.0 * 255.0 * values / squares);
  }
  state.counters["psnr_db"] = psnr;
}
BENCHMARK(BM_DefaultQualityPsnr)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
