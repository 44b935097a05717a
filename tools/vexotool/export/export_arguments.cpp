// Parsing the vexotool export command line: the options, their ranges and the one file named.
#include "tools/vexotool/export/export_arguments.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/vexotool/options.h"

namespace {

int Usage(const std::string& problem) { return OptionError("export", problem); }

// Decimal, or hexadecimal after 0x; no sign.
bool ParseNumber(const char* text, unsigned long long limit, unsigned long long* value) {
  if (!*text || *text == '-' || *text == '+' || *text == ' ') return false;
  char* end = nullptr;
  errno = 0;
  *value = std::strtoull(text, &end, 0);
  return !*end && !errno && *value <= limit;
}

}  // namespace

int ParseExportArguments(const char* help, int argc, char** argv, ExportArguments* args, bool* helpShown) {
  const std::vector<std::string> list = SplitOptionValues(argc, argv);
  if (AsksForHelp(list)) {
    std::fputs(help, stdout);
    *helpShown = true;
    return 1;
  }
  argc = int(list.size());
  for (int i = 0; i < argc; ++i) {
    const std::string& arg = list[i];
    if (arg == "--out" || arg == "--offset" || arg == "--track" || arg == "--scale" || arg == "--quality") {
      if (i + 1 >= argc) return Usage(arg + " needs a value");
      const std::string& value = list[++i];
      unsigned long long number = 0;
      if (arg == "--out") {
        args->out = value;
      } else if (arg == "--offset") {
        if (!ParseNumber(value.c_str(), 0xFFFFFFFFu, &number)) return Usage("bad offset " + value);
        args->video.offset = uint32_t(number);
      } else if (arg == "--track") {
        if (!ParseNumber(value.c_str(), 6, &number)) return Usage("bad track " + value + " (0 to 6)");
        args->track = int(number);
      } else if (arg == "--scale") {
        if (!ParseNumber(value.c_str(), 8, &number) || number == 0) return Usage("bad scale " + value + " (1 to 8)");
        args->scale = int(number);
      } else {
        if (!ParseNumber(value.c_str(), 10, &number) || number == 0)
          return Usage("bad quality " + value + " (1 to 10)");
        args->quality = int(number);
      }
    } else if (arg == "--lossless") {
      args->lossless = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Usage("unknown option " + arg);
    } else if (!args->video.path.empty()) {
      return Usage("more than one file named");
    } else {
      args->video.path = arg;
    }
  }
  if (args->video.path.empty()) return Usage("no file named");
  if (args->out.empty()) return Usage("no --out OUT.webm given");
  return 0;
}
