// Whole videos through the library: open, decode every frame into 8-bit and 16-bit
// buffers, compare with the reference picture, and collect the changed rectangles.
#include <gtest/gtest.h>

#include "tests/support/vexo_file.h"
#include "tests/support/block_writer.h"
#include "decode/palette.h"
#include "vexo/rects.h"

namespace {

TEST(BlockPlayback, FramesDecodeThroughTheLibraryInBothDepthsWithTheirRectangles) {
  // Sizes are counted in blocks of 4 x 4 pixels: 20 blocks a row and 8 rows.
  const uint32_t bpr = 20, rows = 8;  // 80 x 32 pixels
  BlockFixture model;                 // trees and frame writer
  model.Build({BlockType(0, 3), BlockType(1, 1), BlockType(2, 9), BlockType(3, 2, 0x40), BlockType(2, 30)});
  ASSERT_TRUE(model.built.ok);
  TestVideo video;
  video.width = 4 * bpr;
  video.height = 4 * rows;
  video.trees = model.trees;
  // The fixed seed gives the same runs each time, so a failure can be repeated.
  std::mt19937 rng(29);
  std::vector<std::vector<BlockRun>> frames;
  for (int k = 0; k < 6; ++k) {
    frames.push_back(RandomRuns(model, bpr * rows, true, rng));
    TestFrame f;
    // The second palette at frame 3 makes 16-bit pixels drawn before and after it differ for the
    // same colour index.
    if (k == 0 || k == 3) {
      std::vector<std::array<uint8_t, 3>> colours;
      // Components stay within 0 to 63. Colour 63 of frame 3 is (66 & 63, 63 >> 2, 0), that is (2,
      // 15, 0).
      for (int c = 0; c < 256; ++c) colours.push_back({uint8_t((c + k) & 63), uint8_t(c >> 2), uint8_t(63 - (c & 63))});
      f.palette = PaletteChunkOfColours(colours);
    }
    f.video = model.Write(frames.back(), true);
    video.frames.push_back(f);
  }
  const std::vector<uint8_t> file = video.Bytes();

  for (uint32_t format : {0u, 0xC0000000u}) {
    Vexo* v = VexoOpenMemory(file.data(), uint32_t(file.size()), 0, -1);
    ASSERT_NE(v, nullptr);
    const bool sixteen = format != 0;
    // The picture sits inside a larger buffer, with x counted in pixels and pitch in bytes: (8 +
    // 80 + 8) is 96 bytes a line in 8-bit and 192 in 16-bit.
    const int32_t x = 8, y = 3, pitch = int32_t((x + 4 * bpr + 8) * (sixteen ? 2 : 1)), lines = int32_t(4 * rows + 6);
    std::vector<uint8_t> buffer(size_t(pitch) * lines, 0);
    ASSERT_TRUE(VexoSetOutputBuffer(v, x, y, pitch, lines, buffer.data(), format));
    std::vector<uint8_t> picture(16 * bpr * rows, kUntouched);  // never a coded colour here
    std::vector<uint16_t> shown(16 * bpr * rows, 0);            // 16-bit: colour when drawn
    for (size_t k = 0; k < frames.size(); ++k) {
      VexoDecodeFrame(v);
      ASSERT_EQ(v->readFailed, 0);
      // Blocks this frame skips keep their pixels from the previous picture, so the result is fed
      // back in.
      picture = ReferencePicture(frames[k], bpr, rows, picture);
      // The same runs over an untouched picture show which pixels this frame itself draws.
      const std::vector<uint8_t> drawn =
          ReferencePicture(frames[k], bpr, rows, std::vector<uint8_t>(picture.size(), kUntouched));
      uint16_t colours[256];
      // The palette is read after decoding, when it is the one this frame was drawn with. Pixels
      // of skipped blocks keep their older 16-bit colours, which is why shown is updated only
      // where something was drawn.
      PaletteTo565(colours, v->palette);
      for (size_t i = 0; i < drawn.size(); ++i)
        if (drawn[i] != kUntouched) shown[i] = colours[drawn[i]];
      for (uint32_t r = 0; r < 4 * rows; ++r) {
        for (uint32_t c = 0; c < 4 * bpr; ++c) {
          // The top-left pixel is at 3 * 96 + 8 = 296 in 8-bit and at 3 * 192 + 16 = 592 in
          // 16-bit.
          const size_t at = size_t(y + r) * pitch + (x + c) * (sixteen ? 2 : 1);
          const uint8_t index = picture[r * 4 * bpr + c];
          if (index == kUntouched) {
            ASSERT_EQ(buffer[at], 0) << "frame " << k;  // not drawn yet
          } else if (sixteen) {
            uint16_t px;
            std::memcpy(&px, &buffer[at], 2);
            ASSERT_EQ(px, shown[r * 4 * bpr + c]) << "frame " << k;
          } else {
            ASSERT_EQ(buffer[at], index) << "frame " << k;
          }
        }
      }
      // Every drawn block lies in a returned rectangle.
      std::vector<std::array<int32_t, 4>> rects;
      while (VexoNextRect(v, RECT_MERGED)) rects.push_back({v->rectX, v->rectY, v->rectWidth, v->rectHeight});
      uint32_t block = 0;
      for (const BlockRun& run : frames[k]) {
        for (uint32_t i = 0; i < run.blocks; ++i, ++block) {
          // Types whose low two bits are 2 are skip runs and need no rectangle; continue still
          // advances the block number.
          if ((run.type & 3) == 2) continue;
          // Block 47 is column 7 of row 2, so its corner is at (8 + 28, 3 + 8) = (36, 11).
          const int32_t bx = x + int32_t(4 * (block % bpr)), by = y + int32_t(4 * (block / bpr));
          bool covered = false;
          // A block must lie wholly inside one rectangle; being split between two does not count.
          for (const auto& r : rects)
            covered |= bx >= r[0] && bx + 4 <= r[0] + r[2] && by >= r[1] && by + 4 <= r[1] + r[3];
          ASSERT_TRUE(covered) << "frame " << k << " block " << block;
        }
      }
      // The rectangles are collected before the advance, while they still belong to the frame just
      // decoded.
      VexoAdvanceFrame(v);
    }
    VexoClose(v);
  }
}

}  // namespace
