// vexotool info: JSON facts, several files, the text summary and one-line errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/support/vexo_file.h"
#include "tests/tools/tool_run.h"
#include "tools/vexotool/commands.h"

namespace {

// Compares the whole line at once, so an added field, another order or a different number format
// fails here.
TEST(Info, JsonFacts) {
  TestVideo video = FillVideoOf({1, 2, 3, 1});
  // Interlacing doubles only the reported height: 64 stays the height and 128 is reported.
  video.videoFlags = 1 | 2;  // ring frame, interlaced
  // This fifth frame is the ring frame. It is not in frameCount, which stays 4, but its bytes
  // count in the sizes below.
  video.frames.push_back(video.frames[1]);
  // A negative rate counts units of 10 microseconds, so this is 66.67 ms a frame. A positive one
  // counts milliseconds.
  video.frameRate = -6667;
  video.trackInfo[1] = 0xF0000000u | 22050;  // dpcm, 16-bit stereo
  video.trackInfo[3] = 0x40000000u | 11025;  // pcm, 8-bit mono
  // Only 0x40000000 marks a track as present, and this value lacks it. The DCT track below is
  // reported without that bit.
  video.trackInfo[4] = 0x30000000u | 8000;   // not present: left out
  video.trackInfo[5] = 0x04000000u | 32000;  // dct
  std::vector<uint8_t> bytes = video.Bytes();
  // Stored at an offset of a larger file.
  bytes.insert(bytes.begin(), 5000, 0);
  TempFile file(bytes);
  const ToolRun r = RunTool(RunInfoCommand, {file.path, "--offset", "5000", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Read as octal, 05000 would be 2560 and miss the video. The options also come in another order
  // here, which must not change the output.
  EXPECT_EQ(RunTool(RunInfoCommand, {file.path, "--json", "--offset=05000"}).out, r.out);  // decimal, zeros and all
  const size_t frame = TestVideo::FrameBytes(video.frames[1]).size();
  // Frame 0 is measured on its own because it is the largest; the other four, ring frame included,
  // are taken to be equal in size.
  const size_t first = TestVideo::FrameBytes(video.frames[0]).size();
  // Five frames of 66.67 ms last a third of a second, so the busiest second holds them all and its
  // bytes equal this total.
  const size_t total = first + 4 * frame;
  // The duration covers the four regular frames: 4 * 0.06667 = 0.26668 s, and 1 / 0.06667 gives
  // 14.99925 frames a second. The bit rate divides the video's own bytes, without the 5000 in
  // front, by that duration.
  EXPECT_EQ(
      r.out,
      "{\"file\": \"" + file.path +
          "\", \"signature\": \"VXO4\", \"width\": 64, \"height\": 64, \"reportedHeight\": 128, \"frameCount\": 4, "
          "\"frameRate\": -6667, \"frameTime\": 6667, \"ringFrame\": true, \"interlaced\": true, \"doubled\": false, "
          "\"tracks\": [{\"index\": 1, \"rate\": 22050, \"channels\": 2, \"bits\": 16, \"codec\": \"dpcm\"}, "
          "{\"index\": 3, \"rate\": 11025, \"channels\": 1, \"bits\": 8, \"codec\": \"pcm\"}, "
          "{\"index\": 5, \"rate\": 32000, \"channels\": 1, \"bits\": 8, \"codec\": \"dct\"}], "
          "\"largestFrame\": " +
          std::to_string(first) + ", \"averageFrameSize\": " + std::to_string(total / 5) + ", \"peakSecondBytes\": " +
          std::to_string(total) + ", \"peakSecondFrame\": 1, \"fileBytes\": " + std::to_string(bytes.size()) +
          ", \"videoBytes\": " + std::to_string(bytes.size() - 5000) +
          ", \"durationSeconds\": 0.26668, \"framesPerSecond\": 14.99925, \"averageBitsPerSecond\": " +
          std::to_string(std::lround((bytes.size() - 5000) * 8 / 0.26668)) + "}\n");
  EXPECT_EQ(r.err, "");
}

TEST(Info, SeveralFilesGiveOneBlockOrLineEach) {
  TestVideo paced = FillVideoOf({1, 2, 3, 1});
  paced.frameRate = 250;  // 250 ms a frame: one second
  TempFile first(paced.Bytes()), second(FillVideoOf({1, 2}).Bytes()), bad(std::vector<uint8_t>(300, 'x'));
  // The bad file stands between two good ones and the option between files: the files after a
  // failure must still be reported, and options may come anywhere.
  const ToolRun json = RunTool(RunInfoCommand, {first.path, bad.path, "--json", second.path});
  // One failed file is enough for status 1, though the others succeed.
  EXPECT_EQ(json.status, 1);
  // One line for each good file; the bad one leaves nothing in stdout.
  EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 2) << json.out;
  EXPECT_EQ(json.out.rfind("{\"file\": \"" + first.path + "\", ", 0), 0u) << json.out;
  EXPECT_NE(json.out.find("\n{\"file\": \"" + second.path + "\", "), std::string::npos) << json.out;
  // Four frames of 250 ms last exactly one second, so the bit rate is simply the file size times
  // 8.
  const std::string bits = std::to_string(paced.Bytes().size() * 8);
  EXPECT_NE(json.out.find("\"durationSeconds\": 1.00000, \"framesPerSecond\": 4.00000, \"averageBitsPerSecond\": " +
                          bits + "}\n"),
            std::string::npos)
      << json.out;
  EXPECT_EQ(json.err, "vexotool info: " + bad.path + ": not a Vexo file\n");
  const ToolRun text = RunTool(RunInfoCommand, {first.path, second.path});
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.out.rfind("file             " + first.path + "\n", 0), 0u) << text.out;
  // A blank line parts the two blocks, and the check above shows that none comes before the first.
  EXPECT_NE(text.out.find("\n\nfile             " + second.path + "\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("duration         1.000 s\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("file size        " + std::to_string(paced.Bytes().size()) + " bytes\n"), std::string::npos);
}

TEST(Info, TextSummary) {
  TempFile file(FillVideoOf({1, 2}).Bytes());
  const ToolRun r = RunTool(RunInfoCommand, {file.path});
  ASSERT_EQ(r.status, 0);
  // Labels are padded to 17 columns so that the values line up; the spaces are part of what is
  // checked.
  EXPECT_NE(r.out.find("signature        VXO4\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("frames           2\n"), std::string::npos) << r.out;
}

TEST(Info, ErrorsAreOneLineNamingTheFile) {
  TestVideo good = FillVideoOf({1, 2, 3});
  std::vector<uint8_t> bytes = good.Bytes();
  std::vector<uint8_t> badChunk = bytes;
  // The changed byte lies at the very start of frame 0, so the error has to name that frame and
  // its palette chunk.
  badChunk[good.FrameOffset(0)] = 0x7F;  // frame 0's palette chunk runs past the frame
  TestVideo noPicture = good;
  noPicture.frames[2].video.clear();  // its video data ends before the picture does
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<std::string> extra;
    // Compared as a prefix: where it ends in an open bracket, the decoder's own reason follows.
    std::string message;  // after "vexotool info: FILE: "
  } cases[] = {
      {"not vexo", std::vector<uint8_t>(300, 'x'), {}, "not a Vexo file"},
      {"truncated", std::vector<uint8_t>(bytes.begin(), bytes.end() - 2), {}, "truncated at frame 2"},
      {"malformed chunk", badChunk, {}, "malformed frame 0 (its palette chunk runs past the end of the frame)"},
      {"malformed picture", noPicture.Bytes(), {}, "malformed frame 2 ("},
      {"offset past end", bytes, {"--offset", "999999"}, "offset 999999 is past the end of the file"},
  };
  for (const auto& c : cases) {
    TempFile file(c.bytes);
    std::vector<std::string> args = {file.path};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const ToolRun r = RunTool(RunInfoCommand, args);
    EXPECT_EQ(r.status, 1) << c.name;
    // A failed file must leave stdout empty, so that no half-written report is taken for a result.
    EXPECT_EQ(r.out, "") << c.name;
    const std::string prefix = "vexotool info: " + file.path + ": " + c.message;
    EXPECT_EQ(r.err.rfind(prefix, 0), 0u) << c.name << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name << ": " << r.err;
  }
  // Only the start is compared, so that a reason may follow.
  const ToolRun missing = RunTool(RunInfoCommand, {"/nonexistent.vxo"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err.rfind("vexotool info: /nonexistent.vxo: cannot open the file", 0), 0u) << missing.err;
  // Covers an unknown option, no file at all, missing files and offsets that are absent, malformed
  // or above the 32-bit limit of 4294967295. Two missing files can give a line each, so lines are
  // not counted here.
  for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{{"--bogus"},
                                                                            {},
                                                                            {"a.vxo", "b.vxo"},
                                                                            {"a.vxo", "--offset"},
                                                                            {"a.vxo", "--offset", "12x"},
                                                                            {"a.vxo", "--offset", "-1"},
                                                                            {"a.vxo", "--offset", "0x"},
                                                                            {"a.vxo", "--offset", "99999999999"}}) {
    const ToolRun usage = RunTool(RunInfoCommand, bad);
    EXPECT_EQ(usage.status, 1);
    EXPECT_EQ(usage.err.rfind("vexotool info: ", 0), 0u) << usage.err;
  }
}

}  // namespace
