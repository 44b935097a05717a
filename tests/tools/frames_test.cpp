// vexotool frames: images per frame, interlaced and doubled lines, ranges, bad frames and errors.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/vexo_file.h"
#include "tools/vexotool/commands.h"
#include "tests/support/temp_dir.h"

namespace {

// Calls the command inside the test process, so its return value is the exit status and gtest can
// capture its stderr. The arguments are taken by value because argv holds writable pointers into
// these strings. They begin with the first operand; no program or command name is passed.
int RunFrames(std::vector<std::string> args, std::string* err = nullptr) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  testing::internal::CaptureStderr();
  const int status = RunFramesCommand(int(argv.size()), argv.data());
  const std::string captured = testing::internal::GetCapturedStderr();
  if (err) *err = captured;
  return status;
}

struct Picture {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;
  // Pixels are packed without row padding: in a picture 64 wide, (5, 1) starts at byte 3 * 69 =
  // 207. The position must lie inside the picture.
  const uint8_t* At(uint32_t x, uint32_t y) const { return rgb.data() + 3 * (size_t(y) * width + x); }
};

Picture ReadPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  uint32_t maxValue;
  Picture p;
  in >> magic >> p.width >> p.height >> maxValue;
  // Skips the one whitespace byte after the maximum value. Pixel data starts right behind it and
  // may itself hold bytes that look like whitespace, so nothing more is skipped.
  in.get();
  p.rgb.assign(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(magic, "P6");
  // Fails on a short file and on trailing bytes alike.
  EXPECT_EQ(p.rgb.size(), size_t(p.width) * p.height * 3);
  return p;
}

Picture ReadPng(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  Picture p;
  // An unreadable file gives a 0 x 0 picture rather than a failure at this point.
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  // Asking for RGB makes libpng expand palette pictures too, so both kinds compare alike. It has
  // to be set before PNG_IMAGE_SIZE, which depends on it.
  image.format = PNG_FORMAT_RGB;
  p.width = image.width;
  p.height = image.height;
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr);
  return p;
}

struct OutDir {
  TempDir dir;
  // Initialised from dir, which therefore has to be declared first.
  std::string path = dir.path();
  std::string Frame(int k, const char* ext) const {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%05d.%s", k, ext);
    return path + "/" + name;
  }
};

// The tests expect these colours for fills 0 to 3: black, red, green and blue.
const uint8_t kBlack[3] = {0, 0, 0}, kRed[3] = {255, 0, 0}, kGreen[3] = {0, 255, 0}, kBlue[3] = {0, 0, 255};

bool Is(const uint8_t* pixel, const uint8_t* colour) { return std::memcmp(pixel, colour, 3) == 0; }

TEST(Frames, OneImagePerRegularFrameThroughItsPalette) {
  // -1 repeats the picture before it, so the four frames are red, red, green and blue.
  TestVideo video = FillVideoOf({1, -1, 2, 3});
  video.videoFlags = 1;  // the ring frame is not written
  // The ring frame comes after the four regular ones. It would become picture 4, whose absence is
  // checked below.
  video.frames.push_back(video.frames[3]);
  TempFile file(video.Bytes());
  for (const char* format : {"png", "ppm"}) {
    OutDir out;
    std::string err;
    ASSERT_EQ(RunFrames({file.path, "--out", out.path, "--format", format}, &err), 0) << err;
    const uint8_t* expected[] = {kRed, kRed, kGreen, kBlue};
    for (int k = 0; k < 4; ++k) {
      const Picture p = std::string(format) == "png" ? ReadPng(out.Frame(k, format)) : ReadPpm(out.Frame(k, format));
      ASSERT_EQ(p.width, 64u);
      ASSERT_EQ(p.height, 64u);
      EXPECT_TRUE(Is(p.At(0, 0), expected[k]) && Is(p.At(63, 63), expected[k])) << format << " frame " << k;
    }
    EXPECT_FALSE(std::filesystem::exists(out.Frame(4, format)));
  }
}

TEST(Frames, InterlacedAndDoubledOutputLines) {
  // Both flags turn 32 coded lines into 64 output lines. They differ in the odd ones: 2 leaves
  // those as they were, 4 draws them as well.
  const struct {
    uint32_t videoFlags;
    bool oddLinesDrawn;
  } cases[] = {{2, false}, {4, true}};
  for (const auto& c : cases) {
    TestVideo video = FillVideoOf({1, 2}, 64, 32);
    video.videoFlags = c.videoFlags;
    TempFile file(video.Bytes());
    OutDir out;
    std::string err;
    ASSERT_EQ(RunFrames({file.path, "--out", out.path, "--format", "ppm"}, &err), 0) << err;
    // Frame 1 is read rather than frame 0, so a black odd line has stayed untouched through two
    // frames.
    const Picture p = ReadPpm(out.Frame(1, "ppm"));
    ASSERT_EQ(p.height, 64u);
    for (uint32_t y = 0; y < 64; ++y) {
      // Interlaced: odd lines keep index 0 (black) from before frame 0.
      const uint8_t* expected = y % 2 && !c.oddLinesDrawn ? kBlack : kGreen;
      EXPECT_TRUE(Is(p.At(5, y), expected)) << c.videoFlags << " line " << y;
    }
  }
}

TEST(Frames, StopsWithAReasonAtTheBadFrame) {
  // Frame 2 codes a mono run, but the mono trees are absent.
  TestVideo video = FillVideoOf({1, 2, 3, 1});
  TestVideo fresh;
  // Four entries: type 3 with colours 1 to 3, for the fills, and type 0, the mono run that frame 2
  // uses.
  fresh.trees.tree[3] =
      CodeTree::Balanced({BlockType(3, 63, 1), BlockType(3, 63, 2), BlockType(3, 63, 3), BlockType(0, 63)});
  video.trees = fresh.trees;
  // The new trees change the codes, so the pictures coded with the old ones have to be coded
  // again.
  for (int k = 0; k < 4; ++k) video.frames[k].video = FillVideo(video.trees, k == 3 ? 1 : k + 1);
  BitWriter w;
  video.trees.Code(w, 3, BlockType(0, 63));
  // Replaces the fill with a lone mono code, after the loop so that it is not overwritten.
  video.frames[2].video = w.Finish(4);
  TempFile file(video.Bytes());
  OutDir out;
  std::string err;
  // Without --format the pictures are PNG, as the names checked below show.
  EXPECT_EQ(RunFrames({file.path, "--out", out.path}, &err), 1);
  // rfind from position 0 tests for a prefix; the decoder's reason inside the brackets is left
  // open.
  EXPECT_EQ(err.rfind("vexotool frames: " + file.path + ": malformed frame 2 (", 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  // Pictures written before the bad frame stay, and the bad frame leaves no file.
  EXPECT_TRUE(std::filesystem::exists(out.Frame(1, "png")));
  EXPECT_FALSE(std::filesystem::exists(out.Frame(2, "png")));
}

TEST(Frames, MalformedFilesGiveOneLineAndStatusOne) {
  TestVideo good = FillVideoOf({1, 2, 3});
  const std::vector<uint8_t> bytes = good.Bytes();
  TestVideo empty = FillVideoOf({1, 2}, 0, 64);
  std::vector<uint8_t> badTree = bytes;
  // The trees lie directly before frame 0, so their start is that frame's offset less the size of
  // the block.
  badTree[good.FrameOffset(0) - good.trees.Block().size()] ^= 0xFF;  // the first bits of the trees
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"not vexo", std::vector<uint8_t>(200, 0), "not a Vexo file"},
      {"truncated", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1), "truncated at frame 2"},
      {"empty picture", empty.Bytes(), "the picture is empty (0 x 64)"},
      {"trees", badTree, "malformed trees block"},
  };
  for (const auto& c : cases) {
    TempFile file(c.bytes);
    OutDir out;
    std::string err;
    EXPECT_EQ(RunFrames({file.path, "--out", out.path}, &err), 1) << c.name;
    EXPECT_EQ(err.rfind("vexotool frames: " + file.path + ": " + c.message, 0), 0u) << c.name << ": " << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;
  }
}

TEST(Frames, ArgumentErrors) {
  TempFile file(FillVideoOf({1}).Bytes());
  EXPECT_EQ(RunFrames({file.path}), 1);  // no --out
  EXPECT_EQ(RunFrames({file.path, "--out", "/tmp/x", "--format", "gif"}), 1);
  // The option comes last, so its value is missing.
  EXPECT_EQ(RunFrames({file.path, "--out"}), 1);
}

TEST(Frames, ARangeOfFramesAndIndexedPictures) {
  TempFile file(FillVideoOf({1, -1, 2, 3}).Bytes());
  OutDir out;
  std::string err;
  // Covers both ways to give a value, as the next argument and after an equals sign. Both bounds
  // are inclusive, so 1 to 2 writes two pictures.
  ASSERT_EQ(RunFrames({file.path, "--out", out.path, "--first", "1", "--last=2", "--palette"}, &err), 0) << err;
  EXPECT_EQ(err, "");
  EXPECT_FALSE(std::filesystem::exists(out.Frame(0, "png")));
  EXPECT_FALSE(std::filesystem::exists(out.Frame(3, "png")));
  // Frame 1 repeats frame 0's picture; frame 2 is green, through the frame's own palette.
  const uint8_t* expected[] = {nullptr, kRed, kGreen};
  for (int k = 1; k <= 2; ++k) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, out.Frame(k, "png").c_str()));
    // Checked on the header before ReadPng, whose conversion to RGB would hide the palette.
    EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_COLORMAP) << "frame " << k;
    EXPECT_EQ(image.colormap_entries, 256u);
    // A read that was begun but not finished has to be freed by hand.
    png_image_free(&image);
    const Picture p = ReadPng(out.Frame(k, "png"));
    EXPECT_TRUE(Is(p.At(0, 0), expected[k]) && Is(p.At(63, 63), expected[k])) << "frame " << k;
  }
  // A second run into the same folder names the pictures it did not write.
  ASSERT_EQ(RunFrames({file.path, "--out", out.path, "--last", "0"}, &err), 0) << err;
  // This run writes frame 0 itself, so the two others are frames 1 and 2 of the first run.
  EXPECT_EQ(err,
            "vexotool frames: " + out.path + ": warning: 2 other frame pictures were already there and were left\n");
  // Four frames make 3 the highest valid --first. The others are a reversed range, a value that is
  // no number, and a palette asked of PPM, which has none.
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"--first", "4"}, {"--first", "2", "--last", "1"}, {"--first", "x"}, {"--palette", "--format", "ppm"}}) {
    std::vector<std::string> args = {file.path, "--out", out.path};
    args.insert(args.end(), bad.begin(), bad.end());
    EXPECT_EQ(RunFrames(args, &err), 1) << bad[0];
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

}  // namespace
