// A slow reading device makes frames late: what the player shows is still always a
// picture the file decodes to.
#include <gtest/gtest.h>

#include <regex>
#include <vector>

#include "tests/app/player_fixture.h"
#include "vexo/output.h"
#include "vexo/vexo.h"

namespace {

// The RGB picture after each frame, decoded with no clock (so nothing is late).
std::vector<std::vector<uint8_t>> DecodedFrames(const std::string& path) {
  std::vector<std::vector<uint8_t>> frames;
  Vexo* v = VexoOpen(path.c_str(), 0, -1);
  if (!v) return frames;
  std::vector<uint8_t> buffer(size_t(v->width) * v->height, 0);
  VexoSetOutputBuffer(v, 0, 0, int32_t(v->width), int32_t(v->height), buffer.data(), 0);
  for (uint32_t k = 0; k < v->frameCount; ++k) {
    VexoDecodeFrame(v);
    std::vector<uint8_t> rgb;
    for (uint8_t i : buffer) rgb.insert(rgb.end(), v->palette + 3 * i, v->palette + 3 * i + 3);
    frames.push_back(std::move(rgb));
    VexoAdvanceFrame(v);
  }
  VexoClose(v);
  return frames;
}

TEST(LatePictures, EveryPictureShownAfterSkippingIsADecodedFrame) {
  // Noise in four bands, one band repainted a frame, and sound: more than 40000 bytes a
  // second to read, so that frames are late, then drawn again after the sound's top-up.
  VideoSpec spec;
  spec.frames = 24;
  spec.sound = true;
  spec.noise = spec.bands = true;
  spec.width = 128;
  spec.height = 96;
  const std::string path = TempPath("bands.vxo");
  ASSERT_EQ(MakeVideo(path, spec), "");
  const std::vector<std::vector<uint8_t>> decoded = DecodedFrames(path);
  ASSERT_EQ(decoded.size(), size_t(spec.frames));

  const PlayerRun run = RunPlayer("/S /M40000 " + path);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(run.errors, m, std::regex("Skipped frames: (\\d+)"))) << run.errors;
  EXPECT_GT(std::stoi(m[1]), 0) << "no frame was late: the reading device is not slow enough";
  int shown = 0;
  for (size_t i = 0; i < run.presents.size(); ++i) {
    const Present& p = run.presents[i];
    if (p.width != spec.width || p.height != spec.height) continue;
    ++shown;
    bool found = false;
    for (const auto& frame : decoded) found = found || frame == p.rgb;
    EXPECT_TRUE(found) << "present " << i << " (" << p.label << ") is no decoded frame";
  }
  EXPECT_GT(shown, 0);
}

}  // namespace
