// vexotool frames: every regular frame of a video as a picture.
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tools/vexotool/commands.h"
#include "tools/vexotool/options.h"
#include "tools/vexotool/output/output_file.h"
#include "tools/vexotool/video/image_writer.h"
#include "tools/vexotool/video/picture_buffer.h"
#include "tools/vexotool/video/video_source.h"

namespace {

// Writes a chosen range of a video's frames as separate picture files in one folder.
// RunFramesCommand checks the options, makes the folder and opens the video; Decode then walks the
// frames in order, and for each wanted one Write goes through a temporary file and WriteImage
// picks the encoder. All frames share one picture buffer, so each must be written before the next
// is decoded. The set of names written is kept so that older frame pictures in the folder can be
// counted and warned about at the end.
const char kHelp[] =
    "usage: vexotool frames FILE --out DIR [--first N] [--last N] [--palette] [--offset N] [--format png|ppm]\n"
    "Every regular frame as a picture, frame_00000.png and on, through that frame's palette.\n"
    "  --out DIR      the folder for the pictures (created when missing)\n"
    "  --first N      the first frame to write (default 0)\n"
    "  --last N       the last frame to write (default the last of the video)\n"
    "  --palette      indexed PNG files: the frame's indices with its palette\n"
    "  --format F     png (default) or ppm\n"
    "  --offset N     the video starts N bytes into the file (default 0)\n"
    "Numbers are decimal; options may also be written --name=value; -- ends the options.\n";

// The number is padded to five digits but not cut: frame 7 gives frame_00007.png and frame 123456
// gives frame_123456.png.
std::string FrameName(const VideoArguments& args, uint32_t k) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%05u.%s", k, args.format.c_str());
  return (std::filesystem::path(args.outDir) / name).string();
}

std::string WriteImage(const VideoArguments& args, const std::string& path, const PictureBuffer& p,
                       const uint8_t* palette) {
  // The order matters little here, because RunFramesCommand has already refused --palette with any
  // format but png.
  if (args.format == "ppm") return WriteIndexedPpm(path, p.pixels, p.width, p.height, p.width, palette);
  if (args.palette) return WritePalettePng(path, p.pixels, p.width, p.height, p.width, palette);
  return WriteIndexedPng(path, p.pixels, p.width, p.height, p.width, palette);
}

// Writes one picture through a temporary file; empty, or why not.
std::string Write(const VideoArguments& args, const std::string& path, const PictureBuffer& p, const uint8_t* palette) {
  OutputFile out;
  std::string error;
  if (!BeginOutputFile(path, {args.path}, OutputStdout::kRefused, &out, &error)) return error;
  error = WriteImage(args, out.writePath, p, palette);
  if (!error.empty()) {
    AbandonOutputFile(&out);
    // The message names the temporary file, so each mention is changed to the path the user knows.
    // The search goes on after the inserted path; otherwise a path that contained the temporary
    // name would be replaced again without end.
    for (size_t at = 0; (at = error.find(out.writePath, at)) != std::string::npos; at += path.size())
      error.replace(at, out.writePath.size(), path);
    return error;
  }
  CommitOutputFile(&out, &error);
  return error;
}

// Frame pictures in the folder that this run did not write.
size_t OtherFramePictures(const std::string& folder, const std::set<std::string>& written) {
  size_t count = 0;
  std::error_code ec;
  // A folder that cannot be opened gives an empty iteration through ec, and so a count of 0.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    const std::string ext = entry.path().extension().string();
    // Both extensions count whatever this run's format is, so PNG files left by an earlier run are
    // noticed by a PPM run.
    if (name.rfind("frame_", 0) == 0 && (ext == ".png" || ext == ".ppm") && !written.count(name)) ++count;
  }
  return count;
}

// Decodes from frame 0 even when --first is later, since the video is only moved forward one frame
// at a time; with --first 10 --last 12, frames 0 to 12 are decoded and three are written. Errors
// leave the loop instead of returning, so that the buffer is always detached.
int Decode(const VideoArguments& args, Vexo* v, std::set<std::string>* written) {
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
    if (k >= args.first) {
      const std::string path = FrameName(args, k);
      // The palette is read from the video for each frame, before the advance, so it belongs to
      // the picture just decoded.
      const std::string error = Write(args, path, picture, v->palette);
      if (!error.empty()) status = ReportVideoError("frames", args, error);
      written->insert(std::filesystem::path(path).filename().string());
    }
    if (k == args.last) break;  // frames after it need not be decoded
    if (k + 1 < v->frameCount) VexoAdvanceFrame(v);
  }
  DetachPictureBuffer(v, &picture);
  return status;
}

}  // namespace

int RunFramesCommand(int argc, char** argv) {
  VideoArguments args;
  if (!ParseVideoArguments(
          "frames", kHelp, {"--offset", "--out", "--format", "--first", "--last", "--palette"}, argc, argv, &args))
    return args.helpShown ? 0 : 1;
  if (args.outDir.empty()) return OptionError("frames", "no --out DIR given");
  // Without --last the value is UINT32_MAX, so --first alone passes this test.
  if (args.first > args.last) return OptionError("frames", "--first comes after --last");
  if (args.palette && args.format != "png") return OptionError("frames", "--palette writes PNG files only");
  std::error_code ec;
  std::filesystem::create_directories(args.outDir, ec);
  if (ec) return ReportVideoError("frames", args, "cannot create " + args.outDir + " (" + ec.message() + ")");
  VideoSource source;
  if (!OpenVideoSource("frames", args, 0, &source)) return 1;
  // One test covers the range: a given --last is at least --first, so checking it is enough, and
  // without it --first is checked. In a video of 100 frames, --first 5 --last 100 is refused,
  // naming frames 0 to 99.
  const uint32_t asked = args.last != UINT32_MAX ? args.last : args.first;
  if (asked >= source.vexo->frameCount) {
    const std::string problem =
        "has no frame " + std::to_string(asked) + " (frames 0 to " + std::to_string(source.vexo->frameCount - 1) + ")";
    CloseVideoSource(&source);
    return ReportVideoError("frames", args, problem);
  }
  std::set<std::string> written;
  const int status = Decode(args, source.vexo, &written);
  CloseVideoSource(&source);
  // Runs after a failed decode too; the warning goes to stderr and does not change the exit
  // status.
  if (const size_t others = OtherFramePictures(args.outDir, written))
    std::fprintf(stderr,
                 "vexotool frames: %s: warning: %zu other frame pictures were already there and were left\n",
                 args.outDir.c_str(),
                 others);
  return status;
}
