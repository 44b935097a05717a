// Seeking in videos whose pictures hold no whole block.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/vexo_file.h"
#include "vexo/output.h"
#include "vexo/seek.h"
#include "vexo/vexo.h"

namespace {

// Pictures narrower or lower than a block hold no blocks: playing, the scan and jumps go
// through them without drawing anything.
TEST(SeekPictureSizes, PicturesWithoutBlocks) {
  for (const auto& [width, height] : {std::pair{2u, 64u}, std::pair{64u, 2u}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    std::vector<int> colours;
    for (int k = 0; k < 40; ++k) colours.push_back(1 + k % 3);
    TestVideo video = FillVideoOf(colours, width, height);
    TempFile file(video.Bytes());
    Vexo* v = VexoOpen(file.path.c_str(), VEXO_PRELOAD, -1);
    ASSERT_NE(v, nullptr);
    std::vector<uint8_t> buffer(64 * 64);
    VexoSetOutputBuffer(v, 0, 0, 64, 64, buffer.data(), 0);
    VexoDecodeFrame(v);
    VexoAdvanceFrame(v);
    while (VexoPrepareSeeking(v, 0)) {
    }
    EXPECT_EQ(VexoSeekFrame(v, 30), 1);
    VexoClose(v);
  }
}

}  // namespace
