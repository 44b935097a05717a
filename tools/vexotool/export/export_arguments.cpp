// Parsing the vexotool export command line: the options, their ranges and the one file named.
#include "tools/vexotool/export/export_arguments.h"

#include "tools/vexotool/options.h"

int ParseExportArguments(const char* help, int argc, char** argv, ExportArguments* args, bool* helpShown) {
  const OptionTable table{"export",
                          help,
                          {{"--out", OptionKind::kText},
                           {"--offset", OptionKind::kNumber, "offset", 0, 0xFFFFFFFFu},
                           {"--track", OptionKind::kNumber, "track", 0, 6},
                           {"--scale", OptionKind::kNumber, "scale", 1, 8},
                           {"--quality", OptionKind::kNumber, "quality", 1, 10, nullptr, "--lossless"},
                           {"--lossless"}}};
  ParsedOptions options;
  int status;
  // Help and errors both answer 1, so the caller has to look at *helpShown to tell them apart.
  if (!ParseOptions(table, argc, argv, &options, &status)) {
    *helpShown = status == 0;
    return 1;
  }
  if (options.Text("--out").empty()) return OptionError("export", "no --out OUT.webm given");
  args->video.path = options.files.front();
  // The table's upper bound of 0xFFFFFFFF is what lets this cast keep the whole value.
  args->video.offset = uint32_t(options.Number("--offset", 0));
  args->out = options.Text("--out");
  // The 64-bit default narrows to -1, which lies outside the range 0 to 6 and so tells ChooseTrack
  // that no track was named.
  args->track = int(options.Number("--track", uint64_t(-1)));
  // 0 lies outside the range 1 to 8 and leaves the choice to Export.
  args->scale = int(options.Number("--scale", 0));
  args->quality = int(options.Number("--quality", 6));
  args->lossless = options.Has("--lossless");
  return 0;
}
