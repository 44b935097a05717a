// The embedded closing animation opens from memory and every frame decodes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "resources/closing_video.h"
#include "vexo/output.h"
#include "vexo/vexo.h"

namespace {

// The embedded closing animation opens from memory as the player opens it, and every frame
// decodes: the disc with its white play sign, then the letters and the bar under them.
TEST(ClosingVideo, OpensAndDecodesEveryFrame) {
  Vexo* v = VexoOpenMemory(closingVideo, closingVideoSize, VEXO_MEMORY_IMAGE | VEXO_NEITHER, 0);
  ASSERT_NE(v, nullptr) << VexoLastOpenError();
  EXPECT_EQ(std::memcmp(v->signature, "VXO4", 4), 0);
  EXPECT_EQ(v->width, 208u);
  EXPECT_EQ(v->height, 200u);
  EXPECT_EQ(v->frameCount, 25u);
  EXPECT_EQ(v->frameRate, -7100);
  EXPECT_EQ(v->tracks[0], nullptr);

  std::vector<uint8_t> pixels(208 * 200);
  ASSERT_TRUE(VexoSetOutputBuffer(v, 0, 0, 208, 200, pixels.data(), 0));
  auto white = [&](int x, int y) {
    const uint8_t* c = v->palette + 3 * pixels[y * 208 + x];
    return c[0] > 240 && c[1] > 240 && c[2] > 240;
  };
  auto letterRows = [&] {  // lit pixels in the band of the letters
    int n = 0;
    for (int y = 128; y < 149; ++y)
      for (int x = 0; x < 208; ++x) n += v->palette[3 * pixels[y * 208 + x] + 2] > 150;
    return n;
  };
  for (uint32_t k = 0; k < v->frameCount; ++k) {
    VexoDecodeFrame(v);
    ASSERT_EQ(v->readFailed, 0) << "frame " << k;
    if (k == 0) {
      EXPECT_EQ(letterRows(), 0);
    }
    if (k + 1 < v->frameCount) VexoAdvanceFrame(v);
  }
  EXPECT_TRUE(white(104, 68));
  EXPECT_FALSE(white(5, 5));
  EXPECT_GT(letterRows(), 500);
  VexoSetOutputBuffer(v, 0, 0, 0, 0, nullptr, 0);
  VexoClose(v);
}

}  // namespace
