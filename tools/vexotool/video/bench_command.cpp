// vexotool bench: decoding speed of a video's pictures and sound.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/aligned_alloc.h"
#include "tools/vexotool/audio/track_bench.h"
#include "tools/vexotool/commands.h"
#include "tools/vexotool/video/video_source.h"
#include "vexo/output.h"

namespace {

// Times how fast a video held in memory decodes and prints the result as one JSON line. The file
// is read once into a byte vector that BenchVideo and then BenchTracks decode, so reading it is no
// part of the picture timing. Each pass of BenchVideo opens that image afresh, decodes into a
// buffer of its own and closes it again. The line is printed last, so a failure in either half
// leaves no speeds on stdout.
const char kHelp[] =
    "usage: vexotool bench FILE [--repeat N] [--offset N]\n"
    "Decodes every frame (pictures into memory, the sound of every track) and prints one JSON line\n"
    "with the speeds: video frames and pixels a second, seconds of sound decoded a second per track.\n"
    "  --repeat N   decode the whole video N times, 1 to 1000000 (default 1)\n"
    "  --offset N   the video starts N bytes into the file (default 0)\n"
    "Numbers are decimal; options may also be written --name=value; -- ends the options.\n";
constexpr uint64_t kLargestPicture = 1u << 26;

struct VideoSpeed {
  double framesPerSecond = 0;
  double pixelsPerSecond = 0;
};

// Decodes every regular frame `repeat` times into an 8-bit memory buffer; the open of each
// pass is not timed.
int BenchVideo(const VideoArguments& args, const std::vector<uint8_t>& image, VideoSpeed* speed) {
  double seconds = 0;
  uint64_t frames = 0, pixels = 0;
  for (uint32_t pass = 0; pass < args.repeat; ++pass) {
    Vexo* v = VexoOpenMemory(image.data(), uint32_t(image.size()), 0, -1);
    if (!v) return ReportVideoError("bench", args, VexoLastOpenError());
    const uint32_t width = v->width, height = v->height;
    // Interlaced and doubled videos count half their reported rows towards the pixel rate: a
    // doubled 640 x 480 video adds 640 x 240 = 153600 pixels a frame. The buffer still takes the
    // full height.
    const uint32_t storedHeight = v->flags & (VEXO_INTERLACED | VEXO_DOUBLED) ? height / 2 : height;
    // The product is taken in 64 bits so that it cannot wrap before the test; 8192 x 8192 is
    // exactly the limit and passes. After it, the 32-bit size below cannot overflow.
    if (uint64_t(width) * height > kLargestPicture) {
      VexoClose(v);
      return ReportVideoError("bench", args, "picture too large");
    }
    const uint32_t bytes = width * height;
    auto* buffer = static_cast<uint8_t*>(AllocAligned(bytes ? bytes : 1));
    if (!buffer || !VexoSetOutputBuffer(v, 0, 0, int32_t(width), int32_t(height), buffer, 0)) {
      FreeAligned(buffer);
      VexoClose(v);
      return ReportVideoError("bench", args, "cannot set up the output buffer");
    }
    const auto start = std::chrono::steady_clock::now();
    for (uint32_t k = 0; k < v->frameCount; ++k) {
      // Advancing can set readFailed too, so it is tested before decoding as well as after.
      if (!v->readFailed) VexoDecodeFrame(v);
      if (v->readFailed) break;  // currentFrame names the bad frame
      if (k + 1 < v->frameCount) VexoAdvanceFrame(v);
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool failed = v->readFailed != 0;
    // The reason is read from the open video, so it has to be taken before VexoClose.
    const std::string reason = failed ? DecodeStopReason(v) : "";
    frames += v->frameCount;
    pixels += uint64_t(v->frameCount) * width * storedHeight;
    VexoClose(v);
    FreeAligned(buffer);
    if (failed) return ReportVideoError("bench", args, reason);
  }
  // With no measurable time the speeds stay 0 instead of dividing by zero. Otherwise 300 frames in
  // 2 passes over 0.5 s give 1200 frames a second.
  if (seconds > 0) {
    speed->framesPerSecond = double(frames) / seconds;
    speed->pixelsPerSecond = double(pixels) / seconds;
  }
  return 0;
}

}  // namespace

int RunBenchCommand(int argc, char** argv) {
  VideoArguments args;
  if (!ParseVideoArguments("bench", kHelp, {"--offset", "--repeat"}, argc, argv, &args)) return args.helpShown ? 0 : 1;
  std::vector<uint8_t> image;
  if (!ReadVideoImage("bench", args, &image)) return 1;
  VideoSpeed video;
  if (const int status = BenchVideo(args, image, &video)) return status;
  std::string tracks;
  if (!BenchTracks(image, args.repeat, &tracks)) return ReportVideoError("bench", args, "cannot decode its sound");
  std::printf("{\"videoFramesPerSecond\": %.1f, \"videoPixelsPerSecond\": %.0f, \"tracks\": [%s]}\n",
              video.framesPerSecond,
              video.pixelsPerSecond,
              tracks.c_str());
  return 0;
}
