// vexotool as a user runs it: outputs that are inputs, devices, stdout, full disks, signals,
// damaged headers and frames; each run's status, its one line and the files left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/vexo_file.h"
#include "tests/tools/process_run.h"

namespace {

namespace fs = std::filesystem;

// Ten frames with a 16-bit stereo PCM track, frame 3 damaged when asked.
std::vector<uint8_t> Video(bool damaged = false) {
  TestVideo v = FillVideoOf({1, 2, 3, 1, 2, 3, 1, 2, 3, 1});
  v.frameRate = -6667;
  // 16-bit stereo without the compression bit: the samples are stored as they are, so the tests
  // can predict sizes exactly.
  v.trackInfo[0] = 0x70000000u | 22050;
  // 5880 bytes are 1470 stereo samples of 4 bytes, which at 22050 Hz last 66.67 ms, just one
  // frame. The tests count WAV sizes in these units.
  for (size_t k = 0; k < v.frames.size(); ++k) v.frames[k].sound[0] = std::vector<uint8_t>(5880, uint8_t(k));
  if (damaged) v.frames[3].video.clear();  // its video data ends before the picture does
  return v.Bytes();
}

// args starts with the command and names files relative to the folder in which the tool runs.
struct Case {
  const char* name;
  std::vector<std::string> args;
  const char* line;  // the start of the one stderr line
};

// Runs that must be refused with one line while every file keeps its bytes.
TEST(VexotoolOutputs, RefusalsLeaveEveryFileAsItWas) {
  TempDir temp;
  const std::string dir = temp.path();
  const std::vector<uint8_t> video = Video();
  Put(dir + "/v.vxo", std::string(video.begin(), video.end()));
  Put(dir + "/old.wav", "old");
  // The links and the path through sub reach the same file under other names. Comparing path
  // strings would miss them, so the tool has to compare the files themselves.
  fs::create_symlink("v.vxo", dir + "/link.vxo");
  fs::create_hard_link(dir + "/v.vxo", dir + "/hard.vxo");
  fs::create_directory(dir + "/sub");
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  // Some cases also fix which reason wins: encoding the empty folder sub to a device reports the
  // lack of frames. Offset 010 is accepted as a number and fails on the content found there,
  // whereas 0x10 and a blank before the 0 are refused as numbers.
  const Case cases[] = {
      {"export onto its input",
       {"export", "v.vxo", "--out", "v.vxo"},
       "vexotool export: v.vxo: is the same file as the input v.vxo"},
      {"through a link",
       {"export", "v.vxo", "--out", "link.vxo"},
       "vexotool export: link.vxo: is the same file as the input v.vxo"},
      {"a hard link",
       {"audio", "v.vxo", "--track", "0", "--out", "hard.vxo"},
       "vexotool audio: v.vxo: hard.vxo: is the same"},
      {"another spelling",
       {"audio", "./sub/../v.vxo", "--track=0", "--out", "v.vxo"},
       "vexotool audio: ./sub/../v.vxo: v.vxo: is the same"},
      {"selfplay onto the video",
       {"selfplay", "--player", "v.vxo", "--out", "v.vxo", "v.vxo"},
       "vexotool selfplay: v.vxo: is the player itself"},
      {"a device",
       {"audio", "v.vxo", "--track", "0", "--out", "/dev/full"},
       "vexotool audio: v.vxo: /dev/full: is a device"},
      {"encode to a device", {"encode", "--out", "/dev/full", "sub"}, "vexotool encode: no frames given"},
      {"encode to stdout", {"encode", "--out", "-", "old.wav"}, "vexotool encode: -: this output cannot go to stdout"},
      {"a folder", {"audio", "v.vxo", "--track", "0", "--out", "sub"}, "vexotool audio: v.vxo: sub: is a folder"},
      {"repeated",
       {"audio", "v.vxo", "--track", "0", "--track", "0", "--out", "x.wav"},
       "vexotool audio: --track is given more than once"},
      {"conflicting",
       {"export", "v.vxo", "--out", "x.webm", "--quality", "5", "--lossless"},
       "vexotool export: --quality and --lossless exclude"},
      {"out twice",
       {"selfplay", "--out", "a", "--out", "b", "v.vxo"},
       "vexotool selfplay: --out is given more than once"},
      {"past the end",
       {"frames", "v.vxo", "--out", "sub", "--last", "999"},
       "vexotool frames: v.vxo: has no frame 999 (frames 0 to 9)"},
      {"octal-looking",
       {"audio", "v.vxo", "--track", "0", "--out", "x.wav", "--offset", "010"},
       "vexotool audio: v.vxo: not a Vexo file"},
      {"blank",
       {"audio", "v.vxo", "--track", "0", "--out", "x.wav", "--offset", " 0"},
       "vexotool audio: bad offset  0 (0 to 4294967295)"},
      {"hexadecimal", {"info", "v.vxo", "--offset", "0x10"}, "vexotool info: bad offset 0x10 (0 to 4294967295)"},
      {"out of range", {"export", "v.vxo", "--out", "x.webm", "--scale", "9"}, "vexotool export: bad scale 9 (1 to 8)"},
  };
  // Taken once before all the runs, so damage done by one case also shows in the later ones.
  // Comparing names as well as bytes catches stray outputs and temporary files.
  const auto before = Files(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolResult r = RunIn(dir, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind(c.line, 0), 0u) << r.err;
    // Exactly one newline: no usage text or second message may follow the refusal.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(Files(dir), before);
  }
}

TEST(VexotoolOutputs, HelpEverywhereAndStdout) {
  TempDir temp;
  const std::string dir = temp.path();
  const std::vector<uint8_t> video = Video();
  Put(dir + "/v.vxo", std::string(video.begin(), video.end()));
  // Help is asked for without any other argument, so a command has to look for it before it checks
  // for required arguments.
  for (const char* command : {"info", "frames", "audio", "bench", "encode", "selfplay", "export", "thumbnail"})
    for (const char* help : {"-h", "--help"}) {
      const ToolResult r = RunIn(dir, {command, help});
      EXPECT_EQ(r.status, 0) << command << r.err;
      EXPECT_EQ(r.out.rfind(std::string("usage: vexotool ") + command, 0), 0u) << r.out;
    }
  // Output that cannot reach stdout fails the command.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"info", "v.vxo", "--json"},
                                             {"--help"},
                                             {"info", "--help"},
                                             {"audio", "v.vxo", "--track", "0", "--out", "-"}}) {
    // /dev/full can be opened but fails each write with ENOSPC. Buffered output may meet that
    // error only when it is flushed, so a command has to check the flush before it reports
    // success.
    Limits full;
    full.stdoutPath = "/dev/full";
    const ToolResult r = RunIn(dir, args, full);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  // "-" streams audio to stdout; nothing named "-" appears.
  const ToolResult wav = RunIn(dir, {"audio", "v.vxo", "--track", "0", "--out", "-"});
  EXPECT_EQ(wav.status, 0) << wav.err;
  EXPECT_EQ(wav.out.substr(0, 4), "RIFF");
  // 44 bytes of WAV header and ten frames of 5880 bytes make 58844.
  EXPECT_EQ(wav.out.size(), 44u + 10 * 5880);
  EXPECT_FALSE(fs::exists(dir + "/-"));
}

TEST(VexotoolOutputs, NamesAsWrittenAndJsonForAnyName) {
  TempDir temp;
  const std::string dir = temp.path();
  const std::vector<uint8_t> video = Video();
  // Holds a backslash and two bytes that are not valid UTF-8: 0xFF never occurs in it, and 0xC3
  // needs a continuation byte, which the bracket is not.
  const std::string name = std::string("a\\b\xff\xc3(.vxo");
  Put(dir + "/" + name, std::string(video.begin(), video.end()));
  const ToolResult r = RunIn(dir, {"info", name, "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Each invalid byte is written as the lone surrogate U+DC00 plus its value, so 0xFF becomes
  // U+DCFF. Python's surrogateescape does the same, which lets a reader recover the exact name.
  // The backslash is doubled as JSON requires.
  EXPECT_EQ(r.out.rfind("{\"file\": \"a\\\\b\\udcff\\udcc3(.vxo\", ", 0), 0u) << r.out;
}

TEST(VexotoolOutputs, FullDiskKeepsTheOldOutput) {
  TempDir temp;
  const std::string dir = temp.path();
  const std::vector<uint8_t> video = Video();
  Put(dir + "/v.vxo", std::string(video.begin(), video.end()));
  // A cap on file size stands in for the full disk: the write fails with EFBIG, whose text is
  // "File too large". At 20000 bytes the WAV of 58844 fails partway, after output has already
  // begun.
  const struct {
    std::vector<std::string> args;
    uint64_t limit;
  } cases[] = {
      {{"audio", "v.vxo", "--track", "0", "--out", "old"}, 20000},
      {{"frames", "v.vxo", "--out", "."}, 90},  // stderr too is under the limit
      {{"selfplay", "--player", VEXO_BINARY_DIR "/vexoplay", "--out", "old", "v.vxo"}, 100000},
  };
  for (const auto& [args, limit] : cases) {
    SCOPED_TRACE(args[0]);
    // Written anew for each case, so that each starts with an old output to lose.
    Put(dir + "/old", "old bytes");
    const auto before = Files(dir);
    Limits limits;
    limits.fileBytes = limit;
    const ToolResult r = RunIn(dir, args, limits);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("(File too large)"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // The frames command writes into a folder and has no single old output to keep, so its files
    // are not compared.
    if (args[0] != "frames") {
      EXPECT_EQ(Files(dir), before);
    }
    // Temporary names begin with a dot, as .out.webm. does in the interrupted export below.
    for (const auto& [file, bytes] : Files(dir)) EXPECT_NE(file[0], '.') << file;  // no temporary left
  }
}

TEST(VexotoolOutputs, DamagedFramesEndEveryCommandAlike) {
  TempDir temp;
  const std::string dir = temp.path();
  const std::vector<uint8_t> video = Video(true);
  Put(dir + "/bad.vxo", std::string(video.begin(), video.end()));
  fs::create_directory(dir + "/f");
  // The info command supplies the reference text; the others must give the same reason for the
  // same frame.
  const ToolResult info = RunIn(dir, {"info", "bad.vxo"});
  ASSERT_EQ(info.status, 1);
  const std::string reason = info.err.substr(std::string("vexotool info: bad.vxo: ").size());
  ASSERT_EQ(reason.rfind("malformed frame 3 (", 0), 0u) << info.err;
  // Drops the final newline so that a command's own ending can follow.
  const std::string why = reason.substr(0, reason.size() - 1);
  const ToolResult audio = RunIn(dir, {"audio", "bad.vxo", "--track", "0", "--out", "a.wav"});
  EXPECT_EQ(audio.status, 1);
  EXPECT_EQ(audio.err, "vexotool audio: bad.vxo: " + why + "; a.wav holds the sound before it\n");
  // Frames 0 to 2 come before the damage, so the WAV holds 44 + 3 * 5880 = 17684 bytes.
  EXPECT_EQ(fs::file_size(dir + "/a.wav"), 44u + 3 * 5880);
  const ToolResult frames = RunIn(dir, {"frames", "bad.vxo", "--out", "f"});
  EXPECT_EQ(frames.status, 1);
  EXPECT_EQ(frames.err, "vexotool frames: bad.vxo: " + why + "\n");
  // Likewise three pictures, 0 to 2, with no partial or temporary file beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/f"), fs::directory_iterator()), 3);
}

// AddressSanitizer reserves terabytes of shadow memory at start, which no address-space
// limit allows: under it the mutants run without the limit (and ASan's own allocator
// still fails a run-away allocation).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryLimitWorks = false;
#else
// Where this is false, the test below passes a limit of 0, which sets none.
constexpr bool kMemoryLimitWorks = true;
#endif

// Header fields mutated to their largest values: refused with one line, within a memory limit.
TEST(VexotoolOutputs, DamagedHeadersUnderAMemoryLimit) {
  TempDir temp;
  const std::string dir = temp.path();
  const std::vector<uint8_t> video = Video();
  // Byte offsets of 32-bit fields in the header. Each is changed on a fresh copy, so a refusal
  // comes from that field alone.
  for (const size_t at : {4, 8, 12, 16, 52, 56}) {
    std::vector<uint8_t> bytes = video;
    // With the next line this makes a little-endian 0x7FFFFFFF. It is still positive as a signed
    // number, so a test for negative values lets it through, while a size computed from it is
    // huge.
    bytes[at] = bytes[at + 1] = bytes[at + 2] = 0xFF;
    bytes[at + 3] = 0x7F;
    Put(dir + "/m.vxo", std::string(bytes.begin(), bytes.end()));
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"info", "m.vxo"},
                                               {"export", "m.vxo", "--out", "o.webm"},
                                               {"audio", "m.vxo", "--track", "0", "--out", "o.wav"},
                                               {"frames", "m.vxo", "--out", "f"},
                                               {"bench", "m.vxo"}}) {
      SCOPED_TRACE(args[0] + " at " + std::to_string(at));
      Limits limits;
      // 1 GiB, where the changed field can claim nearly 2 GiB: memory allocated from it before a
      // check would hit the limit.
      limits.memoryBytes = kMemoryLimitWorks ? 1u << 30 : 0;
      const ToolResult r = RunIn(dir, args, limits);
      EXPECT_EQ(r.status, 1);
      // The reason after the file name is left open, as it depends on the field and the command.
      EXPECT_EQ(r.err.rfind("vexotool " + args[0] + ": m.vxo: ", 0), 0u) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      // Only m.vxo may remain, so a refused run leaves neither an output nor a temporary file.
      EXPECT_EQ(Files(dir).size(), 1u);
    }
  }
}

TEST(VexotoolOutputs, InterruptedExportLeavesTheOldOutput) {
  TempDir temp;
  const std::string dir = temp.path();
  // 600 frames coded losslessly keep the export busy long enough for the signal to arrive while it
  // runs.
  TestVideo v = FillVideoOf(std::vector<int>(600, 1), 320, 240);
  v.frameRate = -6667;
  const std::vector<uint8_t> video = v.Bytes();
  Put(dir + "/v.vxo", std::string(video.begin(), video.end()));
  Put(dir + "/out.webm", "old export");
  // Start returns while the tool is still running; Finish below waits for it and collects its
  // result.
  const pid_t pid = Start(dir, {"export", "v.vxo", "--out", "out.webm", "--lossless"}, {});
  // Waits for the temporary file to appear, then interrupts.
  bool started = false;
  // Polls every 10 ms, 500 times at most, so a tool that never creates its file holds the test for
  // about five seconds rather than for ever.
  for (int i = 0; i < 500 && !started; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The temporary file lies beside the output and its name starts with a dot and the output's
    // name. The rest of the name is left open.
    for (const auto& e : fs::directory_iterator(dir))
      started |= e.path().filename().string().rfind(".out.webm.", 0) == 0;
  }
  EXPECT_TRUE(started);
  // Sent even when no temporary file was seen, so that Finish need not wait for a whole export.
  kill(pid, SIGINT);
  const ToolResult r = Finish(dir, pid);
  // 128 plus the signal number is the shell's convention for a program ended by a signal, here
  // 130.
  EXPECT_EQ(r.status, 128 + SIGINT);
  const auto files = Files(dir);
  // The two are v.vxo and the old out.webm, so the temporary file has to be removed on the way
  // out.
  EXPECT_EQ(files.size(), 2u);
  EXPECT_EQ(files.at("out.webm"), "old export");
}

}  // namespace
