// vexotool's entry: runs the command named first, or prints the usage.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "app/version.h"
#include "platform/file_system.h"
#include "vexo_version.h"
#include "tools/vexotool/commands.h"
#include "tools/vexotool/output/output_platform.h"

namespace {

// A command's word, its handler and its usage text. The handler gets only the arguments after the
// word, and what it returns becomes the exit status unless writing to stdout fails.
struct Command {
  const char* name;
  int (*run)(int argc, char** argv);
  const char* usage;
};

// Both the lookup in Run and the usage read this table, so an entry here is all that a new command
// needs in this file. PrintUsage indents only the start of an entry, so a second line, as in
// selfplay, brings its own spaces.
const Command kCommands[] = {
    {"encode",
     RunEncodeCommand,
     "encode --out FILE.vxo [options] FRAME...   make a Vexo file from PNG pictures and sound"},
    {"info", RunInfoCommand, "info FILE... [--offset N] [--json]   header and derived facts of each video"},
    {"frames",
     RunFramesCommand,
     "frames FILE --out DIR [--first N] [--last N] [--palette] [--format png|ppm] [--offset N]   every frame as a "
     "picture"},
    {"audio",
     RunAudioCommand,
     "audio FILE --track T --out OUT.wav [--video-length] [--offset N]   one sound track's PCM as a WAV file"},
    {"bench", RunBenchCommand, "bench FILE [--repeat N] [--offset N]   decoding speed, one JSON line"},
    {"selfplay",
     RunSelfplayCommand,
     "selfplay [--player PLAYER] --out OUT VIDEO [--switches \"TEXT\"]   a copy of the player that plays VIDEO\n"
     "  selfplay --inspect FILE   whether FILE is such a copy, its prefix, switches and video"},
    {"thumbnail",
     RunThumbnailCommand,
     "thumbnail FILE OUT.png [--size N] [--offset N]   one picture of the video, for file managers"},
#ifdef VEXO_EXPORT
    {"export", RunExportCommand, "export FILE --out OUT.webm [options]   the video as a WebM file (VP9 and Opus)"},
#endif
};

#ifndef VEXO_EXPORT
#ifdef _WIN32
const char kExportMissing[] = "export (Linux only: the Windows build has no VP9 and Opus encoders)";
#else
// Begins with the command's word because it serves twice: as a line of the usage and as the
// message when someone runs export.
const char kExportMissing[] =
    "export (not built: it needs libvpx, libopus, libsoxr, libmatroska and libebml; see scripts/deps.sh)";
#endif
#endif

void PrintUsage(FILE* out) {
  std::fprintf(out, "usage: vexotool COMMAND [ARGS]\n\ncommands:\n");
  for (const Command& c : kCommands) std::fprintf(out, "  %s\n", c.usage);
#ifndef VEXO_EXPORT
  std::fprintf(out, "  %s\n", kExportMissing);
#endif
  std::fprintf(out, "\n'vexotool COMMAND --help' describes a command; 'vexotool --version' names the version.\n");
}

bool Is(const char* arg, const char* a, const char* b = nullptr) {
  return !std::strcmp(arg, a) || (b && !std::strcmp(arg, b));
}

// Runs the command line; what main adds is the checks that concern every command.
int Run(int argc, char** argv) {
  // A missing command is an error, so the usage goes to stderr with status 1; when asked for, it
  // goes to stdout with status 0.
  if (argc < 2) {
    PrintUsage(stderr);
    return 1;
  }
  if (Is(argv[1], "--help", "-h") || Is(argv[1], "help")) {
    PrintUsage(stdout);
    return 0;
  }
  if (Is(argv[1], "--version")) {
    std::printf("vexotool %s (%s %s)\n", kReleaseVersion, kPlayerName, kPlayerVersion);
    return 0;
  }
  // For "vexotool info a.vxo --json" the handler gets argc 2 and argv[0] is "a.vxo", not a program
  // name.
  for (const Command& c : kCommands)
    if (Is(argv[1], c.name)) return c.run(argc - 2, argv + 2);
#ifndef VEXO_EXPORT
  // The table has no export entry in this build, so without this check the user would read
  // "unknown command" instead of the reason.
  if (Is(argv[1], "export")) {
    std::fprintf(stderr, "vexotool: %s\n", kExportMissing);
    return 1;
  }
#endif
  std::fprintf(stderr, "vexotool: unknown command '%s' (see 'vexotool --help')\n", argv[1]);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  BinaryStdout();  // info's lines and a WAV on stdout as on Linux
  int status;
  try {
    status = Run(argc, argv);
  } catch (const std::bad_alloc&) {
    // A command was running, so argv[1] exists: without arguments Run prints the usage and returns
    // before any command starts.
    RemoveTemporaryFiles();
    std::fprintf(stderr, "vexotool %s: out of memory\n", argv[1]);
    return 1;
  }
  // Output that never reached stdout is a failure too (">/dev/full").
  errno = 0;
  // Flushing here, not at exit, lets a late write error still change the status. A command that
  // has already failed keeps its own status and gets no second message.
  if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && status == 0) {
    // ferror may report an earlier write whose errno is gone; errno is then still 0 and EIO stands
    // in.
    std::fprintf(stderr, "vexotool: cannot write to stdout (%s)\n", std::strerror(errno ? errno : EIO));
    return 1;
  }
  return status;
}
