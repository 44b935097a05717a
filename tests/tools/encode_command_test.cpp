#include <gtest/gtest.h>
#include <png.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>

#include "tests/tools/encode_fixture.h"
#include "tools/vexotool/commands.h"

namespace {

void WriteIndexedPng(const std::string& path, const TestPicture& p) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, p.width, p.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = {p.palette[3 * i], p.palette[3 * i + 1], p.palette[3 * i + 2]};
  png_set_PLTE(png, info, colours, 256);
  png_write_info(png, info);
  for (int y = 0; y < p.height; ++y) png_write_row(png, p.indices.data() + size_t(y) * p.width);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

int RunEncode(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return RunEncodeCommand(int(argv.size()), argv.data());
}

class EncodeCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TempPath("command_frames");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Written out of order: the directory is read sorted by name.
    for (int k : {2, 0, 3, 1}) {
      pictures[k] = ShapesPicture(48, 32, k);
      WriteIndexedPng(dir + "/f" + std::to_string(k) + ".png", pictures[k]);
    }
    SF_INFO info = {};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    wav = TempPath("command:tone.wav");  // a ':' inside the file name
    SNDFILE* f = sf_open(wav.c_str(), SFM_WRITE, &info);
    std::vector<short> tone(8000);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = short(8000 * std::sin(i * 0.05));
    sf_writef_short(f, tone.data(), sf_count_t(tone.size()));
    sf_close(f);
  }
  std::string dir, wav;
  TestPicture pictures[4];
};

TEST_F(EncodeCommand, EncodesADirectoryWithOptionsAndTracks) {
  const std::string out = TempPath("command.vxo");
  ASSERT_EQ(RunEncode({"--out", out, "--frame-time-ms", "250", "--ring", "--version", "2", "--track", "1:" + wav + ":dpcm",
                 "--track", "4:" + wav + ":rdft:8", dir}),
            0);
  DecodedFile d = DecodeFile(out);
  ASSERT_EQ(d.error, "");
  EXPECT_EQ(std::string(d.header.signature, 4), "VXO2");
  EXPECT_EQ(d.header.frameRate, 250);
  EXPECT_EQ(d.header.videoFlags, 1u);
  EXPECT_EQ(d.header.trackInfo[1] & 0xFFFFFF, 8000u);
  EXPECT_EQ(d.header.trackInfo[1] >> 26, 0x38u);  // DPCM: compressed, present, 16-bit
  EXPECT_EQ(d.header.trackInfo[4] >> 26, 0x3Au);  // real DFT
  EXPECT_EQ(d.header.trackInfo[0], 0u);
  ASSERT_EQ(d.pictures.size(), 5u);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(d.pictures[k], pictures[k].indices) << "frame " << k;
  // Frame type bytes: palette on frame 0 and the ring frame, both tracks on every frame.
  for (size_t k = 0; k < 5; ++k) {
    EXPECT_FALSE(d.chunks[k][1].empty());
    EXPECT_FALSE(d.chunks[k][4].empty());
  }
}

TEST_F(EncodeCommand, FramesPerSecondBecomeTenMicrosecondUnits) {
  const std::string out = TempPath("command_fps.vxo");
  ASSERT_EQ(RunEncode({"--out", out, "--fps", "30", dir + "/f0.png", dir + "/f1.png"}), 0);
  DecodedFile d = DecodeFile(out);
  EXPECT_EQ(d.header.frameRate, -3333);
  EXPECT_EQ(d.header.frameCount, 2u);
  EXPECT_EQ(std::string(d.header.signature, 4), "VXO4");
}

TEST_F(EncodeCommand, RefusesBadArgumentsAndInputs) {
  const std::string out = TempPath("command_bad.vxo");
  TestPicture other = ShapesPicture(32, 32, 0);
  WriteIndexedPng(TempPath("other_size.png"), other);
  std::vector<uint8_t> png = ReadFile(dir + "/f0.png");  // cut inside its picture data
  FILE* cut = std::fopen(TempPath("cut.png").c_str(), "wb");
  std::fwrite(png.data(), 1, png.size() / 2, cut);
  std::fclose(cut);
  const std::vector<std::vector<std::string>> bad = {
      {dir},                                                   // no --out
      {"--out", out},                                          // no frames
      {"--out", out, "--fps", "0", dir},
      {"--out", out, "--interlace", "--double", dir},
      {"--out", out, "--version", "3", dir},
      {"--out", out, "--palette", "some", dir},
      {"--out", out, "--track", "7:" + wav, dir},              // track number out of range
      {"--out", out, "--track", "0:" + wav, "--track", "0:" + wav, dir},
      {"--out", out, "--track", "0:/no/such/file.wav", dir},
      {"--out", out, "--bogus", dir},
      {"--out", out, dir + "/f0.png", TempPath("other_size.png")},
      {"--out", out, TempPath("missing.png")},
      {"--out", out, TempPath("cut.png")},
      {"--out", out, wav},                                     // not a PNG file
  };
  for (const auto& args : bad) {
    SCOPED_TRACE(args.back());
    EXPECT_EQ(RunEncode(args), 1);
    EXPECT_FALSE(std::filesystem::exists(out)) << "no file is left behind";
  }
}

}  // namespace
