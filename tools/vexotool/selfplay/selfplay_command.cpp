// vexotool selfplay: makes a copy of the player that plays a video appended to it, or
// tells whether a file is such a copy.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "app/preset_field.h"
#include "platform/file_system.h"
#include "tools/vexotool/commands.h"
#include "tools/vexotool/options.h"
#include "tools/vexotool/selfplay/copy_writer.h"
#include "tools/vexotool/selfplay/player_blocks.h"
#include "tools/vexotool/video/frame_check.h"
#include "tools/vexotool/video/video_facts.h"
#include "tools/vexotool/video/video_source.h"

namespace {

// The switches, a blank that parts them from the prefix, and the field's NUL.
constexpr size_t kMaxSwitches = kPresetFieldSize - 2;

// Runs either of two jobs on a player executable. Making a copy checks the switches, the paths,
// the player's blocks and the whole video before a CopyPlan is filled in and handed to
// WriteSelfPlayingCopy. Inspecting reads the same blocks back, and when the prefix names an offset
// it checks the video found there. ParseArguments fills these fields, and a non-empty `inspect`
// selects the second job. Both jobs answer the exit status, with problems going to stderr.
struct SelfplayArguments {
  std::string player, out, video, inspect;
  std::string switches;
};

int Fail(const std::string& problem) {
  std::fprintf(stderr, "vexotool selfplay: %s\n", problem.c_str());
  return 1;
}

int FailOn(const std::string& path, const std::string& problem) { return Fail(path + ": " + problem); }

// The vexoplay beside this vexotool.
std::string PlayerBesideUs() {
#ifdef _WIN32
  const char* name = "vexoplay.exe";
#else
  const char* name = "vexoplay";
#endif
  const std::string path = OwnExecutablePath();
  const size_t slash = path.find_last_of("/\\");
  // The slash is kept, so "/opt/bin/vexotool" leads to "/opt/bin/vexoplay". Without a folder in
  // the path the bare name is used.
  return slash == std::string::npos ? name : path.substr(0, slash + 1) + name;
}

const char kHelp[] =
    "usage: vexotool selfplay --player PLAYER --out OUT VIDEO [--switches \"TEXT\"]\n"
    "       vexotool selfplay --inspect FILE\n"
    "A copy of the player that plays VIDEO when started: the video appended, the player's string\n"
    "resource naming it by \":\" and its offset, the switches in its preset field.\n"
    "  --player PLAYER   the player to copy (default the vexoplay beside this vexotool)\n"
    "  --out OUT         the copy to write (a file: not - or a device); replaced only when complete\n"
    "  --switches TEXT   switches the copy starts with (default none)\n"
    "  --inspect FILE    whether FILE is such a copy, its prefix, switches and video\n"
    "Numbers are decimal; options may also be written --name=value; -- ends the options.\n";

// True to go on, else false with *status the exit status.
bool ParseArguments(int argc, char** argv, SelfplayArguments* args, int* status) {
  // The table accepts zero files because --inspect takes its file as the option's value; the need
  // for a video in the other form is checked below.
  const OptionTable table{"selfplay",
                          kHelp,
                          {{"--player", OptionKind::kText},
                           {"--out", OptionKind::kText},
                           {"--switches", OptionKind::kText},
                           {"--inspect", OptionKind::kText, nullptr, 0, 0, nullptr, "--out|--player|--switches"}},
                          0,
                          1,
                          "video"};
  ParsedOptions options;
  if (!ParseOptions(table, argc, argv, &options, status)) return false;
  *status = 1;
  args->inspect = options.Text("--inspect");
  args->player = options.Text("--player");
  args->out = options.Text("--out");
  args->switches = options.Text("--switches");
  if (!options.files.empty()) args->video = options.files.front();
  // Has tells an --inspect given with an empty value apart from one not given. The empty value is
  // refused here, so an empty `inspect` later means that a copy is to be made.
  if (options.Has("--inspect")) {
    // OptionError prints the problem and answers 1, so comparing it with 0 gives the false that
    // stops the command, with *status already 1.
    if (!args->video.empty()) return OptionError("selfplay", "--inspect takes one file and nothing else") == 0;
    return !args->inspect.empty() || OptionError("selfplay", "--inspect needs a file") == 0;
  }
  if (args->video.empty()) return OptionError("selfplay", "no video named") == 0;
  if (args->out.empty()) return OptionError("selfplay", "no --out named") == 0;
  if (args->player.empty()) args->player = PlayerBesideUs();
  return true;
}

// The text between double quotes, with bytes outside printable ASCII, quotes and
// backslashes written as \xNN: the blocks of a file are anyone's bytes.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += c;
    } else {
      // Room for the backslash, the x, two digits and the NUL. The cast to uint8_t keeps a
      // negative char to two digits: the byte E9 becomes \xE9, not a sign-extended number.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", unsigned(uint8_t(c)));
      out += escape;
    }
  }
  return out + "\"";
}

// Opens the video at `offset` of `path` and reads every frame; prints why not on failure.
bool CheckVideo(const std::string& path, uint32_t offset, VideoSource* source) {
  VideoArguments video;
  video.path = path;
  video.offset = offset;
  // The source is open for the caller to close only when this function answers true; after a bad
  // frame it is closed here. Failures have been reported by then, so callers just return 1.
  if (!OpenVideoSource("selfplay", video, 0, source)) return false;
  if (ReadEveryFrame(source->vexo)) return true;
  ReportVideoError("selfplay", video, DecodeStopReason(source->vexo));
  CloseVideoSource(source);
  return false;
}

int MakeCopy(const SelfplayArguments& args) {
  // Checked before the blank is added: the longest text allowed, the blank and the NUL fill the
  // field exactly.
  if (args.switches.size() > kMaxSwitches)
    return Fail("the switches are " + std::to_string(args.switches.size()) +
                " characters long; the preset field holds " + std::to_string(kMaxSwitches));
  struct stat player;
  if (stat(args.player.c_str(), &player) != 0 || !S_ISREG(player.st_mode))
    return FailOn(args.player, "no such player file");
  // Caught here, before the player is scanned and every frame of the video is read;
  // BeginOutputFile compares the files again before it creates anything.
  if (SameFile(args.out, args.player)) return FailOn(args.out, "is the player itself");
  if (SameFile(args.out, args.video)) return FailOn(args.out, "is the video itself");
  CopyPlan plan;
  std::string problem;
  FILE* file = std::fopen(args.player.c_str(), "rb");
  if (!file) return FailOn(args.player, "cannot open the file");
  // A marker found twice is refused here, because patching the wrong place would spoil the copy.
  const bool found = ReadPlayerBlocks(file, true, &plan.blocks, &problem);
  std::fclose(file);
  if (!found) return FailOn(args.player, problem);
  VideoSource source;
  // The video is read from its start as a separate file, so a damaged one is refused before a copy
  // is begun. Only the verdict is needed, and the source is closed again.
  if (!CheckVideo(args.video, 0, &source)) return 1;
  CloseVideoSource(&source);

  plan.player = args.player;
  plan.video = args.video;
  plan.out = args.out;
  // The video is appended right behind the player, so the player's size is its offset. A player of
  // 1000000 bytes gets the prefix ":1000000 ".
  plan.videoAt = uint64_t(player.st_size);
  // The copy's own command line follows the prefix directly, so a blank ends it; another
  // ends the switches, which the prefix follows.
  plan.prefix = std::string(":").append(std::to_string(plan.videoAt)).append(" ");
  // Without switches the field stays empty, with no lone blank in it.
  plan.switches = args.switches.empty() ? "" : args.switches + " ";
  // The copy takes the player's permissions, so it stays executable; set-user-ID, set-group-ID and
  // sticky bits are dropped.
  plan.mode = player.st_mode & 0777;
  if (!WriteSelfPlayingCopy(plan, &problem)) return Fail(problem);
  return 0;
}

int Inspect(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return FailOn(path, "cannot open the file");
  PlayerBlocks blocks;
  std::string problem;
  // Repeated markers are accepted here: the appended video may hold the same bytes by chance, and
  // the player's own come first in the file.
  const bool found = ReadPlayerBlocks(file, false, &blocks, &problem);
  std::fclose(file);
  if (!found) return FailOn(path, problem);
  uint64_t offset = 0;
  const bool own = OwnVideoOffset(blocks.prefix, &offset);
  // The video functions take a 32-bit offset, so a larger one is refused rather than cut down by
  // the cast.
  if (own && offset > 0xFFFFFFFFu)
    return FailOn(path, "its prefix names offset " + std::to_string(offset) + ", past 4 GB");
  VideoSource source;
  // The video is checked before the first line goes to stdout, so a broken copy is not announced
  // as a working one. For a plain player the source is never opened, and so not closed below
  // either.
  if (own && !CheckVideo(path, uint32_t(offset), &source)) return 1;
  if (own)
    std::printf("%s: a self-playing copy, its video at byte %llu\n", path.c_str(), (unsigned long long)offset);
  else
    std::printf("%s: a player, not a self-playing copy\n", path.c_str());
  std::printf(
      "prefix           %s\nswitches         %s\n", Quoted(blocks.prefix).c_str(), Quoted(blocks.switches).c_str());
  if (own) {
    PrintVideoFacts(path, source.vexo, source, uint32_t(offset), false);
    CloseVideoSource(&source);
  }
  return 0;
}

}  // namespace

int RunSelfplayCommand(int argc, char** argv) {
  SelfplayArguments args;
  int status;
  // `status` has a value only when parsing answers false, which also covers a printed help with
  // status 0.
  if (!ParseArguments(argc, argv, &args, &status)) return status;
  return args.inspect.empty() ? MakeCopy(args) : Inspect(args.inspect);
}
