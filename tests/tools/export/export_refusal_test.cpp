// vexotool export refusals: bad options, non-Vexo, truncated and unpaced videos; no output is left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/tools/export/export_fixture.h"

namespace {

std::string SmallVideo() {
  static const std::string path = [] {
    EncodeOptions options;
    TrackRequest t;
    t.index = 0;
    t.path = WriteToneWav("refusal.wav", 11025, 1, 1.0, 500);
    options.tracks.push_back(t);
    return MakeVideo("refusal.vxo", 32, 32, 15, options);
  }();
  return path;
}

struct Refusal {
  const char* name;
  std::vector<std::string> args;  // after FILE; "OUT" stands for the output
  const char* message;
};

class ExportRefusals : public ::testing::TestWithParam<Refusal> {};

// One line naming the problem, status 1, and no output file.
TEST_P(ExportRefusals, SayWhyAndWriteNothing) {
  const Refusal& r = GetParam();
  const std::string out = TempPath(std::string("refused_") + r.name + ".webm");
  std::vector<std::string> args = {SmallVideo()};
  for (const std::string& a : r.args) args.push_back(a == "OUT" ? out : a);
  const ToolRun run = RunExport(args);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(r.message), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_FALSE(std::filesystem::exists(out));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportRefusals,
    ::testing::Values(Refusal{"missing_track", {"--out", "OUT", "--track", "5"}, "track 5 is not a usable sound track"},
                      Refusal{"track_7", {"--out", "OUT", "--track", "7"}, "bad track 7 (0 to 6)"},
                      Refusal{"scale_0", {"--out", "OUT", "--scale", "0"}, "bad scale 0 (1 to 8)"},
                      Refusal{"scale_9", {"--out", "OUT", "--scale", "9"}, "bad scale 9 (1 to 8)"},
                      Refusal{"quality_11", {"--out", "OUT", "--quality", "11"}, "bad quality 11 (1 to 10)"},
                      Refusal{"no_out", {}, "no --out OUT.webm given"},
                      Refusal{"unwritable", {"--out", "/nonexistent-folder/out.webm"}, "/nonexistent-folder"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExportRefusal, NotAVexoFile) {
  const std::string text = TempPath("not_vexo.txt");
  std::ofstream(text) << std::string(200, 'x');
  const ToolRun run = RunExport({text, "--out", TempPath("not_vexo.webm")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vexotool export: " + text + ": not a Vexo file\n");
}

// A video that stops decoding part way: the error names the frame, the partly written
// file is removed and an earlier OUT is left as it was.
TEST(ExportRefusal, TruncatedVideoLeavesTheOldOutput) {
  const std::vector<uint8_t> whole = ReadFile(SmallVideo());
  const std::string cut = TempPath("cut.vxo");
  std::ofstream(cut, std::ios::binary)
      .write(reinterpret_cast<const char*>(whole.data()), std::streamsize(whole.size() * 2 / 3));
  const std::string out = TempPath("cut.webm");
  std::ofstream(out) << "earlier";
  const ToolRun run = RunExport({cut, "--out", out});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("truncated at frame"), std::string::npos) << run.err;
  std::ifstream in(out);
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "earlier");
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(out).parent_path()))
    EXPECT_EQ(entry.path().string().find(out + "."), std::string::npos) << "left behind: " << entry.path();
}

TEST(ExportRefusal, UnpacedVideo) {
  EncodeOptions options;
  options.frameRate = 0;
  const std::string video = MakeVideo("unpaced.vxo", 32, 32, 2, options);
  ASSERT_FALSE(video.empty());
  const ToolRun run = RunExport({video, "--out", TempPath("unpaced.webm")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("unpaced"), std::string::npos) << run.err;
}

}  // namespace
