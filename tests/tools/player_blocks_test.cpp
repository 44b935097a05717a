// The patchable blocks of a player, with string resource 1 in the static data (Linux) or in
// a string table as UTF-16 (Windows): found, read, and patched in a self-playing copy.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "app/preset_field.h"
#include "resources/resource_layout.h"
#include "tests/support/temp_path.h"
#include "tools/vexotool/selfplay/copy_writer.h"
#include "tools/vexotool/selfplay/player_blocks.h"

namespace {

// Builds two synthetic player images, one with narrow and one with UTF-16 text, and checks that
// the block reader and the copy writer agree on where the patchable fields lie. The bytes go to a
// file, the reader fills the plan's blocks, the plan gets its offsets and texts, and the writer
// makes the copy. That copy is then read back both through the reader and byte by byte. The plan's
// blocks must be read before the copy is written.
std::string Wide(const std::string& text) {
  std::string out;
  for (char c : text) out += std::string{c, '\0'};
  return out;
}

// A stand-in player: some code, the preset field, string resource 1 (and the version).
std::string PlayerBytes(bool wide) {
  // The preset field starts at 1008: 1000 bytes of code, then the 8-byte marker.
  std::string bytes = std::string(1000, '\x90') + "SELFPLAY" + std::string(kPresetFieldSize, '\0');
  const std::string fill(kStringResource1Size, '~');
  if (wide)  // strings 0, 1 and 2 of a string table block: a length word, then UTF-16
    bytes += std::string("\x08\0", 2) + Wide("VXSTRNG1") + std::string("\0\x02", 2) + Wide(fill) +
             std::string("\x04\0", 2) + Wide("4.1e");
  else
    bytes += "VXSTRNG1" + fill;
  return bytes + std::string(500, '\xCC');
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Blocks(const std::string& path, bool unique, PlayerBlocks* blocks, std::string* problem) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  const bool ok = ReadPlayerBlocks(f, unique, blocks, problem);
  std::fclose(f);
  return ok;
}

TEST(PlayerBlocks, BothLayoutsAreFoundAndPatchedInACopy) {
  for (bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "UTF-16 string table" : "static data");
    const std::string player = ProcessTempPath("player_blocks", wide ? "wide.exe" : "narrow");
    const std::string video = ProcessTempPath("player_blocks", "video.vxo");
    const std::string out = ProcessTempPath("player_blocks", wide ? "copy.exe" : "copy");
    const std::string bytes = PlayerBytes(wide);
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // file is opened for reading.
    std::ofstream(player, std::ios::binary) << bytes;
    std::ofstream(video, std::ios::binary) << "VIDEO BYTES";
    std::ofstream(out, std::ios::binary) << "an older copy";

    CopyPlan plan;
    std::string problem;
    ASSERT_TRUE(Blocks(player, true, &plan.blocks, &problem)) << problem;
    EXPECT_EQ(plan.blocks.widePrefix, wide);
    EXPECT_EQ(plan.blocks.presetAt, 1008u);
    // In the wide image 20 bytes lie between: a 2-byte length word, the marker as 16 bytes, and
    // the 2-byte length word of string 1 (0x0200, 512).
    EXPECT_EQ(plan.blocks.prefixAt, 1008u + kPresetFieldSize + (wide ? 20 : 8));
    EXPECT_EQ(plan.blocks.prefix, "");
    EXPECT_EQ(plan.blocks.switches, "");

    plan.player = player;
    plan.video = video;
    plan.out = out;
    plan.videoAt = bytes.size();
    plan.prefix = ":" + std::to_string(bytes.size()) + " ";
    plan.switches = "/S /L2 ";
    ASSERT_TRUE(WriteSelfPlayingCopy(plan, &problem)) << problem;  // replaces the older copy

    const std::string copy = Read(out);
    ASSERT_EQ(copy.size(), bytes.size() + 11);
    EXPECT_EQ(copy.substr(bytes.size()), "VIDEO BYTES");
    PlayerBlocks patched;
    ASSERT_TRUE(Blocks(out, true, &patched, &problem)) << problem;
    EXPECT_EQ(patched.prefix, plan.prefix);
    EXPECT_EQ(patched.switches, "/S /L2 ");
    // The tilde after the prefix shows that the fill behind it was left alone.
    const std::string text = wide ? Wide(plan.prefix) + Wide("~") : plan.prefix + "~";
    EXPECT_EQ(copy.substr(patched.prefixAt, text.size()), text);
    if (wide) {
      // The next string's length word and first two characters must survive, so the patch did not
      // run past the resource's doubled byte length.
      EXPECT_EQ(copy.substr(patched.prefixAt + 2 * kStringResource1Size, 6), std::string("\x04\0", 2) + Wide("4."));
    }
  }
}

TEST(PlayerBlocks, ATwiceFoundWideStringIsRefused) {
  const std::string path = ProcessTempPath("player_blocks", "twice.exe");
  std::string bytes = PlayerBytes(true);
  // The repeated part starts behind the preset field, so only the string resource is doubled, not
  // the "SELFPLAY" marker.
  bytes += bytes.substr(1008 + kPresetFieldSize);
  std::ofstream(path, std::ios::binary) << bytes;
  PlayerBlocks blocks;
  std::string problem;
  EXPECT_FALSE(Blocks(path, true, &blocks, &problem));
  EXPECT_EQ(problem, "not a player: its string resource 1 occurs twice");
  // The same file passes once uniqueness is not asked for.
  EXPECT_TRUE(Blocks(path, false, &blocks, &problem));
}

}  // namespace
