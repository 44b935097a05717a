// vexotool frames: every regular frame of a video as a picture.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/aligned_alloc.h"
#include "tools/vexotool/commands.h"
#include "tools/vexotool/video/image_writer.h"
#include "tools/vexotool/video/video_source.h"
#include "vexo/output.h"

namespace {

const char kUsage[] = "frames FILE --out DIR [--offset N] [--format png|ppm]";
// Larger pictures are refused rather than allocated.
constexpr uint64_t kLargestPicture = 1u << 26;

std::string FrameName(const VideoArguments& args, uint32_t k) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%05u.%s", k, args.format.c_str());
  return (std::filesystem::path(args.outDir) / name).string();
}

int Decode(const VideoArguments& args, Vexo* v) {
  const uint32_t width = v->width, height = v->height;
  if (width == 0 || height == 0)
    return ReportVideoError("frames", args, "the picture is empty (" + std::to_string(width) + " x " +
                                                std::to_string(height) + ")");
  if (uint64_t(width) * height > kLargestPicture)
    return ReportVideoError("frames", args, "picture too large (" + std::to_string(width) + " x " +
                                                std::to_string(height) + ")");
  // The 8-bit output buffer: video width by reported height, top-down, index 0 to begin with.
  const uint32_t bytes = width * height;
  auto* pixels = static_cast<uint8_t*>(AllocAligned(bytes));
  if (!pixels) return ReportVideoError("frames", args, "out of memory");
  std::memset(pixels, 0, bytes);
  int status = 0;
  if (!VexoSetOutputBuffer(v, 0, 0, int32_t(width), int32_t(height), pixels, 0)) {
    status = ReportVideoError("frames", args, "the picture (" + std::to_string(width) + " x " +
                                                  std::to_string(height) + ") does not fit its output buffer");
  }
  for (uint32_t k = 0; status == 0 && k < v->frameCount; ++k) {
    if (!v->readFailed) VexoDecodeFrame(v);
    if (v->readFailed) {
      status = ReportVideoError("frames", args, DecodeStopReason(v));
      break;
    }
    const std::string path = FrameName(args, k);
    const std::string error = args.format == "png" ? WriteIndexedPng(path, pixels, width, height, width, v->palette)
                                                   : WriteIndexedPpm(path, pixels, width, height, width, v->palette);
    if (!error.empty()) status = ReportVideoError("frames", args, error);
    if (k + 1 < v->frameCount) VexoAdvanceFrame(v);
  }
  VexoSetOutputBuffer(v, 0, 0, 0, 0, nullptr, 0);
  FreeAligned(pixels);
  return status;
}

}  // namespace

int RunFramesCommand(int argc, char** argv) {
  VideoArguments args;
  if (!ParseVideoArguments("frames", kUsage, {"--offset", "--out", "--format"}, argc, argv, &args)) return 1;
  if (args.outDir.empty()) {
    std::fprintf(stderr, "vexotool frames: no --out DIR given\nusage: vexotool %s\n", kUsage);
    return 1;
  }
  std::error_code ec;
  std::filesystem::create_directories(args.outDir, ec);
  if (ec) return ReportVideoError("frames", args, "cannot create " + args.outDir + " (" + ec.message() + ")");
  VideoSource source;
  if (!OpenVideoSource("frames", args, 0, &source)) return 1;
  const int status = Decode(args, source.vexo);
  CloseVideoSource(&source);
  return status;
}
