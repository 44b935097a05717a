// vexotool encode from PNG folders: options, tracks, frame rates and refused inputs.
#include <gtest/gtest.h>
#include <png.h>
#include <sndfile.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "tests/tools/encode_fixture.h"
#include "tools/vexotool/commands.h"

namespace {

// Runs the encode command on real files and judges it by its status, its messages and the video it
// leaves. The fixture writes four small indexed PNG pictures and a one-second tone afresh for each
// test; RunEncode then passes a list of arguments to the command, and DecodeFile reads the result
// back for comparison with the pictures kept in memory. The refusal tests look instead at standard
// error and at what is left in the output folder.
void WriteIndexedPng(const std::string& path, const TestPicture& p) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png,
               info,
               p.width,
               p.height,
               8,
               PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = {p.palette[3 * i], p.palette[3 * i + 1], p.palette[3 * i + 2]};
  png_set_PLTE(png, info, colours, 256);
  png_write_info(png, info);
  for (int y = 0; y < p.height; ++y) png_write_row(png, p.indices.data() + size_t(y) * p.width);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// The list holds only what follows the command's name. It is taken by value because the command
// gets pointers into these strings as writable argv entries; they stay valid until the call
// returns.
int RunEncode(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return RunEncodeCommand(int(argv.size()), argv.data());
}

class EncodeCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TempPath("command_frames");
    // The path is the same for each test of this process, so leftovers of an earlier one would
    // otherwise be encoded as extra frames.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Written out of order: the directory is read sorted by name.
    for (int k : {2, 0, 3, 1}) {
      // Kept under its own number, not in writing order, so pictures[k] is what frame k must show.
      pictures[k] = ShapesPicture(48, 32, k);
      WriteIndexedPng(dir + "/f" + std::to_string(k) + ".png", pictures[k]);
    }
    SF_INFO info = {};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // Track specs are split at ':' as well, so each test with a track also checks that the file
    // name survives the splitting.
    wav = TempPath("command:tone.wav");  // a ':' inside the file name
    SNDFILE* f = sf_open(wav.c_str(), SFM_WRITE, &info);
    // 8000 samples at 8000 Hz are exactly one second, which the bit rate and still video tests
    // count on.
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
  ASSERT_EQ(RunEncode({"--out",
                       out,
                       "--frame-time-ms",
                       "250",
                       "--ring",
                       "--version",
                       "2",
                       "--track",
                       "1:" + wav + ":dpcm",
                       "--track",
                       "4:" + wav + ":rdft:8",
                       dir}),
            0);
  DecodedFile d = DecodeFile(out);
  ASSERT_EQ(d.error, "");
  EXPECT_EQ(std::string(d.header.signature, 4), "VXO2");
  // A whole number of milliseconds is stored as it is, with a positive sign.
  EXPECT_EQ(d.header.frameRate, 250);
  EXPECT_EQ(d.header.videoFlags, 1u);
  // The low 24 bits of a track's word are its sample rate and the bits above them are flags.
  // Shifting by 26 leaves the top six: 0x38 is 111000, and 0x3A has one more bit set, for the
  // other codec.
  EXPECT_EQ(d.header.trackInfo[1] & 0xFFFFFF, 8000u);
  EXPECT_EQ(d.header.trackInfo[1] >> 26, 0x38u);  // DPCM: compressed, present, 16-bit
  EXPECT_EQ(d.header.trackInfo[4] >> 26, 0x3Au);  // real DFT
  EXPECT_EQ(d.header.trackInfo[0], 0u);
  // Four pictures and the ring frame, which DecodeFile steps through although the header's frame
  // count leaves it out.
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
  // 100000 / 30 is 3333.3, rounded to 3333; the minus sign marks units of ten microseconds instead
  // of milliseconds.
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
  // Each entry breaks one rule and is otherwise usable, so a refusal can be put down to that rule.
  const std::vector<std::vector<std::string>> bad = {
      {dir},           // no --out
      {"--out", out},  // no frames
      {"--out", out, "--fps", "0", dir},
      {"--out", out, "--interlace", "--double", dir},
      {"--out", out, "--version", "3", dir},
      {"--out", out, "--palette", "some", dir},
      {"--out", out, "--track", "7:" + wav, dir},  // track number out of range
      {"--out", out, "--track", "0:" + wav, "--track", "0:" + wav, dir},
      {"--out", out, "--track", "0:/no/such/file.wav", dir},
      {"--out", out, "--bogus", dir},
      {"--out", out, dir + "/f0.png", TempPath("other_size.png")},
      {"--out", out, TempPath("missing.png")},
      {"--out", out, TempPath("cut.png")},
      {"--out", out, wav},  // not a PNG file
  };
  for (const auto& args : bad) {
    SCOPED_TRACE(args.back());
    EXPECT_EQ(RunEncode(args), 1);
    // Holds for the whole loop because no earlier entry succeeds: a file found here was left by
    // this refusal.
    EXPECT_FALSE(std::filesystem::exists(out)) << "no file is left behind";
  }
}

// The names in a folder other than the given ones.
std::vector<std::string> OtherNames(const std::string& folder, const std::string& keep) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().filename() != keep) names.push_back(e.path().filename().string());
  return names;
}

TEST_F(EncodeCommand, AFailedEncodeLeavesTheOutputAsItWas) {
  const std::string folder = TempPath("keep_folder");
  std::filesystem::create_directories(folder);
  const std::string keep = folder + "/keep.vxo";
  // The unnamed stream is closed at the end of the statement, so the text is on disk before the
  // command runs.
  std::ofstream(keep) << "precious";
  const std::string badPng = TempPath("bad_png_dir");
  std::filesystem::create_directories(badPng);
  std::ofstream(badPng + "/0.png") << "not a png";
  WriteIndexedPng(TempPath("keep_other_size.png"), ShapesPicture(32, 32, 0));
  const std::string badWav = TempPath("bad.wav");
  std::ofstream(badWav) << "RIFF nonsense";
  // The inputs fail at different points: a picture that cannot be read, a missing one, a bad sound
  // file beside good pictures, and a second picture whose size differs from the first.
  const std::vector<std::vector<std::string>> failing = {
      {badPng},
      {TempPath("missing.png")},
      {"--track", "0:" + badWav, dir},
      {dir + "/f0.png", TempPath("keep_other_size.png")},
  };
  // Copied, since the output option is put in front of each list.
  for (std::vector<std::string> args : failing) {
    SCOPED_TRACE(args.back());
    args.insert(args.begin(), {"--out", keep});
    EXPECT_EQ(RunEncode(args), 1);
    std::ifstream in(keep);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "precious");
    EXPECT_EQ(OtherNames(folder, "keep.vxo"), std::vector<std::string>{}) << "no temporary file is left";
  }
  // A pipe named as the output is not ours to remove.
  const std::string pipe = folder + "/pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // The failing input matters here: the command has to give up and clean up without deleting what
  // it did not create.
  EXPECT_EQ(RunEncode({"--out", pipe, badPng}), 1);
  struct stat info;
  ASSERT_EQ(stat(pipe.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  // Success replaces the file, through a link to it too.
  const std::string link = folder + "/link.vxo";
  std::filesystem::create_symlink(keep, link);
  ASSERT_EQ(RunEncode({"--out", link, dir + "/f0.png"}), 0);
  // is_symlink looks at the link itself, so this fails if the new video took the link's place
  // instead of its target's.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  // The old text was no video, so decoding without an error proves that the target was replaced.
  EXPECT_EQ(DecodeFile(keep).error, "");
  std::vector<std::string> left = OtherNames(folder, "keep.vxo");
  // A directory is listed in no fixed order. The pipe is still there from the step above; another
  // name would be a leftover temporary file.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"link.vxo", "pipe"}));
}

TEST_F(EncodeCommand, AnUnwritableOutputIsNamedBeforeAnyPictureIsRead) {
  testing::internal::CaptureStderr();
  // Both the output folder and the picture are missing, so the one that gets reported shows which
  // was checked first.
  EXPECT_EQ(RunEncode({"--out", "/nonexistent/folder/out.vxo", TempPath("missing.png")}), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("vexotool encode: /nonexistent/folder: cannot create the output file here", 0), 0u) << err;
  EXPECT_EQ(err.find("missing.png"), std::string::npos) << err;
}

TEST_F(EncodeCommand, SummaryBitRateIsThatOfTheTracksOwnSound) {
  const std::string out = TempPath("command_rate.vxo");
  std::vector<std::string> args = {"--out", out, "--fps", "4", "--track", "0:" + wav};
  // Four pictures at 4 frames a second last one second, as long as the tone.
  for (int k = 0; k < 4; ++k) args.push_back(dir + "/f" + std::to_string(k) + ".png");
  testing::internal::CaptureStdout();
  ASSERT_EQ(RunEncode(args), 0);
  const std::string summary = testing::internal::GetCapturedStdout();
  // 8000 Hz, 16-bit mono PCM is 128 kbit/s; the one-second lead ahead of the pictures and
  // the chunk headers do not change that.
  const size_t at = summary.find("track 0: pcm, 8000 Hz, mono, 16-bit, ");
  ASSERT_NE(at, std::string::npos) << summary;
  // The search starts at the track's own line, so a byte count printed earlier in the summary is
  // not picked up.
  const size_t rate = summary.find(" bytes, ", at);
  ASSERT_NE(rate, std::string::npos) << summary;
  // The 8 is the length of " bytes, ", which puts atof on the first digit of the rate; it stops
  // reading at the unit.
  EXPECT_NEAR(std::atof(summary.c_str() + rate + 8), 128.0, 0.5) << summary;
}

// Sound without pictures: a small still picture at 15 frames a second, for as long as
// the sound lasts (one second of it here), the sound decoding as it was given.
TEST_F(EncodeCommand, SoundAloneMakesAStillVideo) {
  const std::string out = TempPath("command_sound_only.vxo");
  testing::internal::CaptureStdout();
  ASSERT_EQ(RunEncode({"--out", out, "--track", "0:" + wav + ":dpcm"}), 0);
  // Ends the capture; the summary itself is not looked at.
  testing::internal::GetCapturedStdout();
  const DecodedFile d = DecodeFile(out);
  ASSERT_EQ(d.error, "");
  EXPECT_EQ(d.pictures.size(), 15u);
  // The fields are read at their byte offsets, so this pins the layout in the file and not just
  // the header struct.
  const std::vector<uint8_t> file = ReadFile(out);
  EXPECT_EQ(Word(&file[4]), 32u);
  EXPECT_EQ(Word(&file[8]), 24u);
  // 100000 / 15 is 6666.7, rounded to 6667 units of ten microseconds.
  EXPECT_EQ(int32_t(Word(&file[16])), -6667);
  EXPECT_EQ(Word(&file[72]) >> 30, 3u);  // track 0 present and compressed
}

TEST_F(EncodeCommand, PaceNumbersAreParsedStrictlyWithTheirRange) {
  const std::string out = TempPath("command_pace.vxo");
  // Accepted paces become 100000 / fps, or milliseconds times 100, rounded and negated: 29.97
  // gives 3336.7 and so -3337, and 66.67 ms gives -6667. Whole milliseconds such as 250 stay
  // positive. No accepted pace gives 0, which leaves it free to mark a refusal. The refused values
  // cover trailing text, an exponent, a leading space, a word, a sign and both ends of the ranges.
  const struct {
    const char *option, *value;
    int32_t frameRate;  // 0: refused
  } cases[] = {
      {"--fps", "15", -6667},
      {"--fps", "0.001", -100000000},
      {"--fps", "100000", -1},
      {"--fps", "29.97", -3337},
      {"--frame-time-ms", "66.67", -6667},
      {"--frame-time-ms", "250", 250},
      {"--frame-time-ms", "0.01", -1},
      {"--fps", "15fps", 0},
      {"--fps", "0", 0},
      {"--fps", "1e3", 0},
      {"--fps", " 15", 0},
      {"--fps", "nan", 0},
      {"--fps", "0.0009", 0},
      {"--frame-time-ms", "66ms", 0},
      {"--frame-time-ms", "0", 0},
      {"--frame-time-ms", "-5", 0},
      {"--frame-time-ms", "1000001", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.value);
    // Removes the previous case's video, so that the rate decoded below can only come from this
    // run.
    std::filesystem::remove(out);
    testing::internal::CaptureStderr();
    const int status = RunEncode({"--out", out, c.option, c.value, dir + "/f0.png"});
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.frameRate == 0) {
      EXPECT_EQ(status, 1);
      const std::string range = std::string(c.option) == "--fps" ? "from 0.001 to 100000" : "from 0.01 to 1000000";
      EXPECT_NE(err.find(std::string(c.option) + " takes"), std::string::npos) << err;
      EXPECT_NE(err.find(range), std::string::npos) << err;
    } else {
      ASSERT_EQ(status, 0) << err;
      EXPECT_EQ(DecodeFile(out).header.frameRate, c.frameRate);
    }
  }
}

TEST_F(EncodeCommand, TrackSpecErrorsNameTheWrongPart) {
  const std::string out = TempPath("command_track.vxo");
  // The tone's name holds a ':', so the first message also shows that the last part is taken as
  // the codec, and not the piece of the name after its colon. An empty quality after a final ':'
  // is an error, not a default.
  const struct {
    std::string spec, message;
  } cases[] = {
      {"0:" + wav + ":dtc", "unknown codec 'dtc' (pcm, dpcm, dct or rdft)"},
      {"0:" + wav + ":dct:11", "quality '11' is not 1 to 10"},
      {"0:" + wav + ":rdft:", "quality '' is not 1 to 10"},
      {"0:" + wav + ":dct:5:x", "too many parts after the file name"},
      {"8:" + wav, "the track number '8' is not 0 to 6"},
      {"0:" + TempPath("none.wav"), TempPath("none.wav") + ": No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunEncode({"--out", out, "--track", c.spec, dir + "/f0.png"}), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    // "System error" is libsndfile's general text for a file it cannot open; the user should get
    // the system's own reason instead.
    EXPECT_EQ(err.find("System error"), std::string::npos) << err;
  }
}

}  // namespace
