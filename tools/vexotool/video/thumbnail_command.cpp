// vexotool thumbnail: one picture of a video, a tenth of the way in, for file managers.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/vexotool/commands.h"
#include "tools/vexotool/options.h"
#include "tools/vexotool/output/output_file.h"
#include "tools/vexotool/video/image_writer.h"
#include "tools/vexotool/video/picture_buffer.h"
#include "tools/vexotool/video/video_source.h"

namespace {

// Makes one reduced RGB picture from a frame about a tenth of the way into a video. Thumbnail
// decodes forward from frame 0 to the chosen frame, keeping a copy of the latest good palette,
// then Reduced shrinks the indexed picture to the wanted size and the result goes out through a
// temporary file. If a frame is damaged on the way, the picture reached so far is used, but the
// command still reports an error.
const char kHelp[] =
    "usage: vexotool thumbnail FILE OUT.png [--size N] [--offset N]\n"
    "One picture of the video for file managers: the frame a tenth of the way in, through its\n"
    "palette, made smaller to fit N pixels (the picture is never enlarged).\n"
    "  --size N       the largest side, 16 to 4096 (default 256)\n"
    "  --offset N     the video starts N bytes into the file (default 0)\n"
    "OUT.png is replaced only when complete; - writes it to stdout.\n"
    "Numbers are decimal; options may also be written --name=value; -- ends the options.\n";

// The picture through its palette, each output pixel the mean of the pixels it covers.
std::vector<uint8_t> Reduced(const PictureBuffer& p, const uint8_t* palette, uint32_t width, uint32_t height) {
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  for (uint32_t y = 0; y < height; ++y) {
    const uint32_t y0 = uint32_t(uint64_t(y) * p.height / height);
    // Neighbouring spans share their borders, so no source row is skipped or used twice when
    // shrinking: from 480 rows to 192, output row 0 covers rows 0 and 1, and row 1 covers rows 2
    // to 4. The max keeps at least one row, so n below is never 0.
    const uint32_t y1 = std::max(y0 + 1, uint32_t(uint64_t(y + 1) * p.height / height));
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t x0 = uint32_t(uint64_t(x) * p.width / width);
      const uint32_t x1 = std::max(x0 + 1, uint32_t(uint64_t(x + 1) * p.width / width));
      uint64_t sum[3] = {};
      for (uint32_t sy = y0; sy < y1; ++sy)
        for (uint32_t sx = x0; sx < x1; ++sx)
          for (int c = 0; c < 3; ++c) sum[c] += palette[3 * p.pixels[size_t(sy) * p.width + sx] + c];
      const uint64_t n = uint64_t(y1 - y0) * (x1 - x0);
      // Adding n / 2 rounds to nearest: values 3 and 4 sum to 7, and (7 + 1) / 2 gives 4.
      for (int c = 0; c < 3; ++c) rgb[3 * (size_t(y) * width + x) + c] = uint8_t((sum[c] + n / 2) / n);
    }
  }
  return rgb;
}

// Decodes up to the chosen frame (or the last sound one before a damaged frame) and writes
// it; answers the exit status.
int Thumbnail(const VideoArguments& args, const std::string& outName, uint32_t size, Vexo* v) {
  PictureBuffer picture;
  std::string problem;
  if (!AttachPictureBuffer(v, &picture, &problem)) return ReportVideoError("thumbnail", args, problem);
  // 300 frames choose frame 30; fewer than 10 choose frame 0.
  const uint32_t chosen = v->frameCount / 10;
  std::string damage;
  uint8_t palette[768];
  for (uint32_t k = 0;; ++k) {
    VexoDecodeFrame(v);
    if (v->readFailed) {
      damage = DecodeStopReason(v);
      break;
    }
    // Copied after each good frame, so a failure in a later frame cannot change the colours used
    // for the picture.
    std::copy(v->palette, v->palette + 768, palette);
    if (k == chosen || k + 1 >= v->frameCount) break;
    VexoAdvanceFrame(v);
  }
  int status = 0;
  // currentFrame names the bad frame, so above 0 at least one frame was decoded before it; damage
  // in frame 0 leaves nothing to write.
  if (damage.empty() || v->currentFrame > 0) {
    // The larger side sets the scale and 1.0 caps it: 640 x 480 at size 256 gives 0.4, and so 256
    // x 192. Very thin pictures keep at least one pixel a side, as 4000 x 2 would otherwise round
    // to a height of 0.
    const double scale = std::min(1.0, double(size) / std::max(picture.width, picture.height));
    const uint32_t width = std::max(1u, uint32_t(picture.width * scale + 0.5));
    const uint32_t height = std::max(1u, uint32_t(picture.height * scale + 0.5));
    const std::vector<uint8_t> rgb = Reduced(picture, palette, width, height);
    OutputFile out;
    if (!BeginOutputFile(outName, {args.path}, OutputStdout::kAllowed, &out, &problem)) {
      status = ReportVideoError("thumbnail", args, problem);
    } else if (!(problem = WriteRgbPng(out.writePath, rgb.data(), width, height)).empty()) {
      AbandonOutputFile(&out);
      // WriteRgbPng starts its message with the path it was given, so replacing that many
      // characters swaps just the name.
      problem.replace(0, out.writePath.size(), outName);  // named as given, not as its temporary
      status = ReportVideoError("thumbnail", args, problem);
    } else if (!CommitOutputFile(&out, &problem)) {
      status = ReportVideoError("thumbnail", args, problem);
    }
  }
  // A picture written from before the damage still ends in an error status; if the writing itself
  // failed, only that error is reported.
  if (status == 0 && !damage.empty())
    status = ReportVideoError(
        "thumbnail",
        args,
        damage + (v->currentFrame > 0 ? "; " + outName + " shows the frame before it" : "; nothing written"));
  DetachPictureBuffer(v, &picture);
  return status;
}

}  // namespace

int RunThumbnailCommand(int argc, char** argv) {
  const OptionTable table{
      "thumbnail",
      kHelp,
      {{"--size", OptionKind::kNumber, "size", 16, 4096}, {"--offset", OptionKind::kNumber, "offset", 0, 0xFFFFFFFFu}},
      2,
      2};
  ParsedOptions options;
  int status;
  if (!ParseOptions(table, argc, argv, &options, &status)) return status;
  VideoArguments args;
  args.path = options.files[0];
  args.offset = uint32_t(options.Number("--offset", 0));
  VideoSource source;
  if (!OpenVideoSource("thumbnail", args, 0, &source)) return 1;
  status = Thumbnail(args, options.files[1], uint32_t(options.Number("--size", 256)), source.vexo);
  CloseVideoSource(&source);
  return status;
}
