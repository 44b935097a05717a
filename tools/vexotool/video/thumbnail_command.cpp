// vexotool thumbnail: one picture of a video for file managers.
#include <filesystem>
#include <string>

#include "tools/vexotool/commands.h"
#include "tools/vexotool/options.h"
#include "tools/vexotool/video/picture_buffer.h"
#include "tools/vexotool/video/thumbnail_picture.h"
#include "tools/vexotool/video/video_source.h"

namespace {

const char kHelp[] =
    "usage: vexotool thumbnail FILE OUT.png [--size N] [--offset N]\n"
    "One picture of the video: the frame at a tenth of it, or the first later frame that is\n"
    "not one plain colour, through its palette.\n"
    "  --size N       the longer side of the picture in pixels, 1 to 4096 (default 256)\n"
    "  --offset N     the video starts N bytes into the file (decimal, or hexadecimal after 0x)\n"
    "Options may also be written --name=value.\n";

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec);
}

}  // namespace

int RunThumbnailCommand(int argc, char** argv) {
  VideoArguments args;
  if (!ParseVideoArguments("thumbnail", kHelp, {"--offset", "--size"}, argc, argv, &args, true))
    return args.helpShown ? 0 : 1;
  if (args.paths.size() != 2) return OptionError("thumbnail", "name the video and the picture to write");
  const std::string out = args.paths[1];
  if (SameFile(args.path, out)) return ReportVideoError("thumbnail", args, "is also the picture to write");
  VideoSource source;
  if (!OpenVideoSource("thumbnail", args, 0, &source)) return 1;
  Vexo* v = source.vexo;
  PictureBuffer picture;
  std::string problem;
  uint32_t frame = 0;
  if (!AttachPictureBuffer(v, &picture, &problem)) {
    CloseVideoSource(&source);
    return ReportVideoError("thumbnail", args, problem);
  }
  int status = 0;
  if (!DecodeThumbnailFrame(v, picture.pixels, &frame)) {
    status = ReportVideoError("thumbnail", args, DecodeStopReason(v));
  } else {
    uint32_t width = 0, height = 0;
    const std::vector<uint8_t> rgb = ScaleThumbnail(v, picture.pixels, args.size, &width, &height);
    const std::string error = WriteThumbnailPng(out, rgb, width, height);
    if (!error.empty()) status = ReportVideoError("thumbnail", args, error);
  }
  DetachPictureBuffer(v, &picture);
  CloseVideoSource(&source);
  return status;
}
