#include <cstdio>
#include <cstring>

#include "tools/vexotool/commands.h"

namespace {

struct Command {
  const char* name;
  int (*run)(int argc, char** argv);
  const char* usage;
};

// Commands are added here as they are built.
const Command kCommands[] = {
    {"encode", RunEncodeCommand, "encode --out FILE.vxo [options] FRAME...   make a Vexo file from PNG pictures and sound"},
    {"info", RunInfoCommand, "info FILE [--offset N] [--json]   header and derived facts of a video"},
    {"frames", RunFramesCommand, "frames FILE --out DIR [--offset N] [--format png|ppm]   every frame as a picture"},
    {"audio", RunAudioCommand, "audio FILE --track T --out OUT.wav [--offset N]   one sound track's PCM as a WAV file"},
    {"bench", RunBenchCommand, "bench FILE [--repeat N] [--offset N]   decoding speed, one JSON line"},
    {"selfplay", RunSelfplayCommand,
     "selfplay --player PLAYER --out OUT VIDEO [--switches \"TEXT\"]   a copy of the player that plays VIDEO\n"
     "  selfplay --inspect FILE   whether FILE is such a copy, its prefix, switches and video"},
    {nullptr, nullptr, nullptr},
};

int PrintUsage(FILE* out) {
  std::fprintf(out, "usage: vexotool COMMAND [ARGS]\n\ncommands:\n");
  for (const Command& c : kCommands)
    if (c.name) std::fprintf(out, "  %s\n", c.usage);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return PrintUsage(stderr);
  if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "help")) {
    PrintUsage(stdout);
    return 0;
  }
  for (const Command& c : kCommands)
    if (c.name && !std::strcmp(argv[1], c.name)) return c.run(argc - 2, argv + 2);
  std::fprintf(stderr, "vexotool: unknown command '%s'\n", argv[1]);
  return PrintUsage(stderr);
}
