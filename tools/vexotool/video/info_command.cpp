// vexotool info: the header of a video and the facts derived from it.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/vexotool/commands.h"
#include "tools/vexotool/video/frame_check.h"
#include "tools/vexotool/video/video_facts.h"
#include "tools/vexotool/video/video_source.h"

namespace {

// Prints the facts of one or more videos after checking that every stored frame can be read.
// RunInfoCommand gives each path its own copy of the arguments and calls InfoOfFile, which opens,
// checks, prints and closes one video before the next begins. A bad file is reported and the rest
// are still handled.
const char kHelp[] =
    "usage: vexotool info FILE... [--offset N] [--json]\n"
    "The header of each video and the facts derived from it (duration, size, average bit rate);\n"
    "every frame is checked. Several files give one block (or one JSON line) each.\n"
    "  --offset N   the video starts N bytes into the file (default 0)\n"
    "  --json       one JSON line a file; a byte NN of a file name that is not UTF-8 is written \\udcNN\n"
    "Numbers are decimal; options may also be written --name=value; -- ends the options.\n";

// Checks every stored frame and prints the facts of one file; answers the exit status.
int InfoOfFile(const VideoArguments& args, bool heading) {
  VideoSource source;
  if (!OpenVideoSource("info", args, 0, &source)) return 1;
  Vexo* v = source.vexo;
  // The whole video is checked before anything is printed, so a damaged file gives an error and no
  // facts.
  if (!ReadEveryFrame(v)) {
    const int status = ReportVideoError("info", args, DecodeStopReason(v));
    CloseVideoSource(&source);
    return status;
  }
  if (heading && !args.json) std::printf("file             %s\n", args.path.c_str());
  PrintVideoFacts(args.path, v, source, args.offset, args.json);
  CloseVideoSource(&source);
  return 0;
}

}  // namespace

int RunInfoCommand(int argc, char** argv) {
  VideoArguments args;
  if (!ParseVideoArguments("info", kHelp, {"--offset", "--json"}, argc, argv, &args, true))
    return args.helpShown ? 0 : 1;
  int status = 0;
  const bool several = args.paths.size() > 1;
  for (size_t i = 0; i < args.paths.size(); ++i) {
    VideoArguments one = args;
    one.path = args.paths[i];
    if (several && !args.json && i > 0) std::printf("\n");
    // Or-ing keeps an earlier failure: statuses 1 then 0 still end as 1.
    status |= InfoOfFile(one, several);
    errno = 0;
    // Flushed after each file so that a broken stdout ends the run at once instead of after
    // checking the remaining videos.
    if (std::fflush(stdout) != 0) {
      std::fprintf(stderr, "vexotool info: cannot write to stdout (%s)\n", std::strerror(errno ? errno : EIO));
      return 1;
    }
  }
  return status;
}
