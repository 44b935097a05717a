// Videos that turn bad while they play: the file ends where it went wrong, one line on
// stderr says where and why, and the list goes on.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <thread>
#include <unistd.h>

#include "tests/app/player_fixture.h"
#include "vexo/read_ahead.h"
#include "vexo/vexo.h"

namespace {

// The byte offset of frame k in the file.
uint32_t FrameOffset(const std::string& path, uint32_t k) {
  Vexo* vexo = VexoOpen(path.c_str(), 0, -1);
  if (!vexo) return 0;
  uint32_t offset = vexo->firstFrameOffset;
  for (uint32_t i = 0; i < k; ++i) offset += FrameLength(vexo, i);
  VexoClose(vexo);
  return offset;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PlaybackFaults, MalformedFrameEndsItsFileAndTheListGoesOn) {
  const std::string bad = TempPath("bad.vxo"), next = TempPath("next.vxo");
  ASSERT_EQ(MakeVideo(bad, {0, 6, 40}), "");
  ASSERT_EQ(MakeVideo(next, {1, 3, 40}), "");
  const uint32_t at = FrameOffset(bad, 3), end = FrameOffset(bad, 4);
  ASSERT_GT(end, at);
  std::string image = ReadAll(bad);
  for (uint32_t i = at; i < end; ++i) image[i] = '\xff';
  std::ofstream(bad, std::ios::binary | std::ios::trunc) << image;

  const PlayerRun run = RunPlayer(bad + " " + next);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Labels(run), "A0 A1 A2 B0 B1 B2 C");
  EXPECT_TRUE(std::regex_match(run.errors, std::regex("vexoplay: " + bad + ": malformed frame 3 \\([^\n]+\\)\n")))
      << run.errors;
}

TEST(PlaybackFaults, FileCutShortWhilePlaying) {
  const std::string cut = TempPath("cut.vxo"), next = TempPath("next.vxo");
  VideoSpec large{0, 20, 40};
  large.width = 320;
  large.height = 240;
  large.noise = true;
  ASSERT_EQ(MakeVideo(cut, large), "");
  ASSERT_EQ(MakeVideo(next, {1, 3, 40}), "");
  const uint32_t at = FrameOffset(cut, 15) + 10;
  ASSERT_GT(at, 10u);
  std::thread cutter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    ASSERT_EQ(truncate(cut.c_str(), at), 0);
  });
  // /E1: the smallest read-ahead, so that the frames after the cut are still to be read.
  const PlayerRun run = RunPlayer("/E1 " + cut + " " + next);
  cutter.join();
  EXPECT_EQ(run.status, 0);
  // The window stays 320x240 for the second file and the closing animation.
  EXPECT_TRUE(std::regex_match(Labels(run), std::regex("A0( A[0-9]+)* A14 B0 B1 B2"))) << Labels(run);
  EXPECT_TRUE(std::regex_match(run.errors, std::regex("vexoplay: " + cut + ": truncated at frame 15 \\([^\n]+\\)\n")))
      << run.errors;
}

TEST(PlaybackFaults, WindowDestroyedFromOutsideEndsTheFile) {
  const std::string a = TempPath("a.vxo"), b = TempPath("b.vxo");
  ASSERT_EQ(MakeVideo(a, {0, 20, 40}), "");
  ASSERT_EQ(MakeVideo(b, {1, 3, 40}), "");
  const PlayerRun run = RunPlayer(a + " " + b, {"200 destroy"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(std::regex_match(Labels(run), std::regex("A0( A[0-9]+)* B0 B1 B2 C"))) << Labels(run);
  EXPECT_LT(CountLabel(run, "A15"), 1);
  EXPECT_EQ(run.errors, "");
}

TEST(PlaybackFaults, NoGraphicsBufferEndsTheListAndTheClosingAnimationIsTried) {
  const std::string a = TempPath("a.vxo"), b = TempPath("b.vxo");
  ASSERT_EQ(MakeVideo(a, {0, 3, 40}), "");
  ASSERT_EQ(MakeVideo(b, {1, 3, 40}), "");
  // Full screen 320x240 cannot be had without its two modules.
  const PlayerRun run = RunPlayer("/V1 /S " + a + " " + b, {}, "VEXO_MISSING=DISPDIB.DLL,DDRAW.DLL");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Labels(run), "");
  const std::string box = "[VexoPlay] Error opening graphics buffer.\n";
  const std::string why = ": /V1 needs the full-screen display module DISPDIB.DLL, which did not load\n";
  EXPECT_EQ(run.errors, box + "vexoplay: " + a + why + box + "vexoplay: closing animation" + why);
}

}  // namespace
