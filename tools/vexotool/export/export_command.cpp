// vexotool export: a video as a WebM file (VP9 pictures, Opus sound).
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/version.h"
#include "tools/vexotool/commands.h"
#include "tools/vexotool/export/export_arguments.h"
#include "tools/vexotool/export/export_progress.h"
#include "tools/vexotool/export/webm_export.h"
#include "tools/vexotool/output/output_file.h"
#include "tools/vexotool/video/video_source.h"
#include "vexo/header.h"

namespace {

// The ranges and defaults told here repeat those in ParseExportArguments, ChooseTrack and Export,
// and have to change with them.
const char kHelp[] =
    "usage: vexotool export FILE --out OUT.webm [--offset N] [--track T] [--scale K] [--quality Q] [--lossless]\n"
    "The video as a WebM file: every frame through its palette as VP9 at the video's frame rate,\n"
    "enlarged with sharp pixels, and one sound track as Opus at 48 kHz, in sync with the pictures.\n"
    "  --out FILE     the WebM file to write, replaced only when the export succeeds; - writes it to stdout\n"
    "  --track T      the sound track, 0 to 6 (default the clock track: the lowest usable one)\n"
    "  --scale K      enlarge the picture K times, 1 to 8 (default 2 below 400 pixels wide, else 1)\n"
    "  --quality Q    picture quality, 1 (smallest file) to 10 (best), default 6; not with --lossless\n"
    "  --lossless     lossless VP9 (profile 1, 4:4:4 RGB): every pixel exact, larger files\n"
    "  --offset N     the video starts N bytes into the file (default 0)\n"
    "Numbers are decimal; options may also be written --name=value; -- ends the options.\n";

// Larger enlarged pictures are refused: players are not made for them.
constexpr uint64_t kLargestSide = 8192;

// The sound track to export (-1: none), or an error message.
int ChooseTrack(const ExportArguments& args, const Vexo* v, std::string* problem) {
  if (args.track >= 0) {
    // A track named by the user is never swapped for another: an unusable one sets *problem, and
    // the number returned is then ignored.
    if (!TrackUsable(v->trackInfo[args.track]))
      *problem = "track " + std::to_string(args.track) + " is not a usable sound track";
    return args.track;
  }
  // The lowest usable track wins. Finding none sets no problem, so a video without sound is still
  // exported, with track -1.
  for (int t = 0; t < 7; ++t)
    if (TrackUsable(v->trackInfo[t])) return t;
  return -1;
}

int Export(const ExportArguments& args, Vexo* v) {
  const VideoArguments& video = args.video;
  // A zero frame time gives neither a frame rate nor a place on the timeline for the sound.
  if (v->frameTime == 0)
    return ReportVideoError("export", video, "the video is unpaced: it has no frame rate to export at");
  std::string problem;
  ExportSettings settings;
  settings.track = ChooseTrack(args, v, &problem);
  // The message alone marks failure, since -1 is a valid answer.
  if (!problem.empty()) return ReportVideoError("export", video, problem);
  // A width of 320 is doubled to 640, while 400 stays as it is; a scale given by the user
  // overrides this.
  settings.scale = unsigned(args.scale ? args.scale : v->width < 400 ? 2 : 1);
  // Widened to 64 bits before multiplying, so that a huge size can't wrap round and pass the
  // limit. A width of 1024 at scale 8 gives 8192 and passes; 1025 gives 8200 and is refused.
  const uint64_t width = uint64_t(v->width) * settings.scale, height = uint64_t(v->height) * settings.scale;
  if (width > kLargestSide || height > kLargestSide)
    return ReportVideoError("export",
                            video,
                            "the picture scaled " + std::to_string(settings.scale) + " times (" +
                                std::to_string(width) + " x " + std::to_string(height) + ") is too large to export");
  settings.quality = args.quality;
  settings.lossless = args.lossless;
  settings.writingApp = std::string("vexotool ") + kPlayerVersion;
  settings.outName = args.out;
  OutputFile out;
  // Begun only after the checks above, so a video they refuse never gets as far as the output.
  if (!BeginOutputFile(args.out, {video.path}, OutputStdout::kAllowed, &out, &problem)) {
    std::fprintf(stderr, "vexotool export: %s\n", problem.c_str());
    return 1;
  }
  ExportProgress progress;
  // Elsewhere than on a terminal, the carriage returns that rewrite the line would only clutter a
  // log.
  progress.enabled = isatty(STDERR_FILENO) == 1;
  std::string damage;
  // The export writes to out.writePath, and the commit follows only on success. A failed commit
  // takes the same way out as a failed export, through AbandonOutputFile.
  bool ok = ExportWebm(v, settings, out.writePath, &progress, &damage, &problem);
  if (ok) ok = CommitOutputFile(&out, &problem);
  if (!ok) {
    AbandonOutputFile(&out);
    return ReportVideoError("export", video, problem);
  }
  // Damage in the video does not make the export fail: it is reported after the commit, so the
  // frames before it are kept.
  if (!damage.empty())
    return ReportVideoError("export", video, damage + "; " + args.out + " holds the frames before it");
  return 0;
}

}  // namespace

int RunExportCommand(int argc, char** argv) {
  ExportArguments args;
  bool helpShown = false;
  if (ParseExportArguments(kHelp, argc, argv, &args, &helpShown)) return helpShown ? 0 : 1;
  VideoSource source;
  if (!OpenVideoSource("export", args.video, 0, &source)) return 1;
  const int status = Export(args, source.vexo);
  // Export returns on its errors rather than exiting, so the source is closed on each of its
  // outcomes.
  CloseVideoSource(&source);
  return status;
}
