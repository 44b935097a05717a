// vexotool frames: every regular frame of a video as a picture.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/vexotool/commands.h"
#include "tools/vexotool/options.h"
#include "tools/vexotool/video/image_writer.h"
#include "tools/vexotool/video/picture_buffer.h"
#include "tools/vexotool/video/video_source.h"

namespace {

const char kHelp[] =
    "usage: vexotool frames FILE --out DIR [--offset N] [--format png|ppm]\n"
    "Every regular frame as a picture, frame_00000.png and on, through that frame's palette.\n"
    "  --out DIR      the folder for the pictures (created when missing)\n"
    "  --format F     png (default) or ppm\n"
    "  --offset N     the video starts N bytes into the file (decimal, or hexadecimal after 0x)\n"
    "Options may also be written --name=value.\n";

std::string FrameName(const VideoArguments& args, uint32_t k) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%05u.%s", k, args.format.c_str());
  return (std::filesystem::path(args.outDir) / name).string();
}

int Decode(const VideoArguments& args, Vexo* v) {
  PictureBuffer picture;
  std::string problem;
  if (!AttachPictureBuffer(v, &picture, &problem)) return ReportVideoError("frames", args, problem);
  int status = 0;
  for (uint32_t k = 0; status == 0 && k < v->frameCount; ++k) {
    if (!v->readFailed) VexoDecodeFrame(v);
    if (v->readFailed) {
      status = ReportVideoError("frames", args, DecodeStopReason(v));
      break;
    }
    const std::string path = FrameName(args, k);
    const std::string error =
        args.format == "png"
            ? WriteIndexedPng(path, picture.pixels, picture.width, picture.height, picture.width, v->palette)
            : WriteIndexedPpm(path, picture.pixels, picture.width, picture.height, picture.width, v->palette);
    if (!error.empty()) status = ReportVideoError("frames", args, error);
    if (k + 1 < v->frameCount) VexoAdvanceFrame(v);
  }
  DetachPictureBuffer(v, &picture);
  return status;
}

}  // namespace

int RunFramesCommand(int argc, char** argv) {
  VideoArguments args;
  if (!ParseVideoArguments("frames", kHelp, {"--offset", "--out", "--format"}, argc, argv, &args))
    return args.helpShown ? 0 : 1;
  if (args.outDir.empty()) return OptionError("frames", "no --out DIR given");
  std::error_code ec;
  std::filesystem::create_directories(args.outDir, ec);
  if (ec) return ReportVideoError("frames", args, "cannot create " + args.outDir + " (" + ec.message() + ")");
  VideoSource source;
  if (!OpenVideoSource("frames", args, 0, &source)) return 1;
  const int status = Decode(args, source.vexo);
  CloseVideoSource(&source);
  return status;
}
