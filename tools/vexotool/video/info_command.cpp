// vexotool info: the header of a video and the facts derived from it.
#include "tools/vexotool/commands.h"
#include "tools/vexotool/video/frame_check.h"
#include "tools/vexotool/video/video_facts.h"
#include "tools/vexotool/video/video_source.h"

namespace {

const char kUsage[] = "info FILE [--offset N] [--json]";

}  // namespace

int RunInfoCommand(int argc, char** argv) {
  VideoArguments args;
  if (!ParseVideoArguments("info", kUsage, {"--offset", "--json"}, argc, argv, &args)) return 1;
  VideoSource source;
  if (!OpenVideoSource("info", args, 0, &source)) return 1;
  Vexo* v = source.vexo;
  // Every stored frame must be readable and well formed, its picture data included when
  // there is a picture to decode into.
  if (!ReadEveryFrame(v)) {
    const int status = ReportVideoError("info", args, DecodeStopReason(v));
    CloseVideoSource(&source);
    return status;
  }
  PrintVideoFacts(v, args.json);
  CloseVideoSource(&source);
  return 0;
}
