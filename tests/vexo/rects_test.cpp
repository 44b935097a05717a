// Changed rectangles of a frame: dirty runs, merging, bounding, queueing and screen edges.
#include <gtest/gtest.h>

#include <random>

#include "tests/support/block_writer.h"
#include "vexo/rects.h"

namespace {

struct Rect {
  int32_t x, y, width, height;
  bool operator==(const Rect&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

// A decoded frame's map, set by hand: groups[g] for group g.
struct RectFixture : BlockFixture {
  RectFixture(uint32_t width, uint32_t height, uint32_t flags = 0, int32_t x = 0, int32_t y = 0) {
    Build({BlockType(2, 0)});
    Open(width, height, flags);
    const int32_t lines = int32_t(flags ? height : height) + y;
    // The ASSERT macros cannot be used in a constructor, so a failure here is reported and the
    // test goes on.
    EXPECT_TRUE(Output(x, y, int32_t(width) + x + 8, lines));
  }
  void Frame(const std::vector<uint8_t>& groups, int32_t paletteChanged = 0) {
    std::memcpy(Map(), groups.data(), groups.size());
    // Sets the byte behind the last group to unchanged, so no earlier value there can follow on
    // from the map.
    Map()[groups.size()] = 0;
    OutputDescriptor* d = vexo.output;
    // Runs and Rects use up the scan. Putting it back to the start lets one fixture take several
    // frames in turn.
    d->scanFinished = d->scanWraps = d->scanStarted = 0;
    d->scanX = d->scanY = 0;
    d->scanPos = 0;
    vexo.rectState = 1;
    vexo.paletteChanged = paletteChanged;
  }
  std::vector<VexoRun> Runs() {
    std::vector<VexoRun> runs;
    VexoRun r;
    while (NextDirtyRun(vexo.output, &r)) runs.push_back(r);
    return runs;
  }
  std::vector<Rect> Rects(int mode) {
    std::vector<Rect> rects;
    while (VexoNextRect(&vexo, mode)) rects.push_back({vexo.rectX, vexo.rectY, vexo.rectWidth, vexo.rectHeight});
    return rects;
  }
};

// One byte stands for 16 blocks of 4x4 pixels, counted row by row: 64 by 4 pixels where the row is
// long enough.
std::vector<uint8_t> Groups(size_t count, std::initializer_list<size_t> changed) {
  std::vector<uint8_t> g(count, 0);
  for (size_t i : changed) g[i] = 1;
  return g;
}

TEST(DirtyRuns, GroupsBecomeRunsAndWrapOntoTheNextBlockRow) {
  struct Case {
    const char* name;
    uint32_t width, height;
    std::vector<uint8_t> groups;
    std::vector<Rect> runs;
  };
  // A picture 100 wide has 25 blocks a row. Group 1 is blocks 16 to 31: nine end the first row (x
  // 64, width 36) and seven begin the second (width 28). Its 50 blocks round up to 4 groups.
  const Case cases[] = {
      {"320 wide, group 2", 320, 8, Groups(10, {2}), {{128, 0, 64, 4}}},
      {"100 wide, group 1", 100, 8, Groups(4, {1}), {{64, 0, 36, 4}, {0, 4, 28, 4}}},
      {"100 wide, groups 1 and 2", 100, 8, Groups(4, {1, 2}), {{64, 0, 36, 4}, {0, 4, 92, 4}}},
      {"320 wide, groups 3 to 6", 320, 8, Groups(10, {3, 4, 5, 6}), {{192, 0, 128, 4}, {0, 4, 128, 4}}},
      {"32 wide: a group spans two rows", 32, 16, Groups(2, {1}), {{0, 8, 32, 4}, {0, 12, 32, 4}}},
      {"nothing changed", 320, 8, Groups(10, {}), {}},
  };
  for (const Case& c : cases) {
    RectFixture f(c.width, c.height);
    f.Frame(c.groups);
    std::vector<Rect> runs;
    for (const VexoRun& r : f.Runs()) runs.push_back({r.x, r.y, r.width, r.height});
    EXPECT_EQ(runs, c.runs) << c.name;
  }
}

TEST(ChangedRects, EmptyFramesAndPaletteChanges) {
  RectFixture f(320, 8);
  f.Frame(Groups(10, {}));
  EXPECT_EQ(f.Rects(RECT_MERGED), std::vector<Rect>{});
  f.Frame(Groups(10, {}), 1);
  // A palette change alone gives one rectangle of zero size, which sets it apart from an unchanged
  // frame, where there is none.
  EXPECT_EQ(f.Rects(RECT_MERGED), (std::vector<Rect>{{0, 0, 0, 0}}));
}

// In the last case one box of 192 by 8 has 1536 pixels, 1280 of them changed. For groups 0, 4 and
// 5 a single box would take 2560 pixels for 768 changed, and two rectangles remain.
TEST(ChangedRects, MergingBoundingAndQueueing) {
  struct Case {
    const char* name;
    int mode;
    std::vector<uint8_t> groups;
    std::vector<Rect> rects;
  };
  // 320 wide: 5 groups per block row.
  const Case cases[] = {
      {"runs on consecutive rows with equal edges", RECT_MERGED, Groups(10, {2, 7}), {{128, 0, 64, 8}}},
      {"far apart, merged in the queue later", RECT_MERGED, Groups(10, {0, 4, 5}), {{0, 0, 64, 8}, {256, 0, 64, 4}}},
      {"bounding mode covers everything", RECT_BOUNDING, Groups(10, {0, 4, 7}), {{0, 0, 320, 8}}},
      {"wide area with little waste is one box", RECT_MERGED, Groups(10, {1, 2, 3, 6, 7}), {{64, 0, 192, 8}}},
  };
  for (const Case& c : cases) {
    RectFixture f(320, 8);
    f.Frame(c.groups);
    EXPECT_EQ(f.Rects(c.mode), c.rects) << c.name;
  }
  // The queued mode hands out nothing new.
  RectFixture f(320, 8);
  f.Frame(Groups(10, {2}));
  EXPECT_EQ(f.Rects(RECT_QUEUED), std::vector<Rect>{});
}

// At offset 7 the run covers 35 to 99; its edges move out to 32 and 104, giving width 72. At
// offset 3 rounding down would leave the picture, so x stays 3.
TEST(ChangedRects, ScreenEdgesAlignToEightPixels) {
  struct Case {
    const char* name;
    int32_t outputX, outputY;
    uint32_t flags;
    size_t group;
    Rect rect;
  };
  // 100 wide: group 2 is the run (28, 4, 64, 4), group 0 the run (0, 0, 64, 4).
  const Case cases[] = {
      {"already aligned", 4, 0, 0, 2, {32, 4, 64, 4}},
      {"widened to the left and rounded up", 7, 0, 0, 2, {32, 4, 72, 4}},
      {"never widened past the picture's left edge", 3, 0, 0, 0, {3, 0, 64, 4}},
      {"doubled lines, then the offset", 4, 5, VEXO_DOUBLED, 2, {32, 13, 64, 8}},
      {"interlaced lines", 4, 0, VEXO_INTERLACED, 2, {32, 8, 64, 8}},
  };
  for (const Case& c : cases) {
    // With a line flag the 16 lines still make two block rows, so the same four groups fit. The
    // run's y and height double before the offset is added: 4 * 2 + 5 = 13.
    RectFixture f(100, c.flags ? 16 : 8, c.flags, c.outputX, c.outputY);
    f.Frame(Groups(4, {c.group}));
    EXPECT_EQ(f.Rects(RECT_MERGED), std::vector<Rect>{c.rect}) << c.name;
  }
}

// Random maps: every changed block is inside some returned rectangle, and no
// rectangle leaves the picture's columns or lines.
TEST(ChangedRects, EveryChangedBlockIsCoveredInBothModes) {
  std::mt19937 rng(5);
  for (int round = 0; round < 200; ++round) {
    const uint32_t width = 4 * (1 + rng() % 120), height = 4 * (1 + rng() % 20);
    const int32_t outX = int32_t(rng() % 13), outY = int32_t(rng() % 5);
    // Passes the bare values 0 and 1, so renumbering the mode constants would change what this
    // test covers.
    const int mode = round % 2;
    RectFixture f(width, height, 0, outX, outY);
    const uint32_t blocks = (width / 4) * (height / 4);
    // Rounded up, so the last group may reach past the picture; the loop over blocks below leaves
    // that part out.
    std::vector<uint8_t> groups((blocks + 15) / 16);
    for (auto& g : groups) g = rng() % 3 == 0;
    f.Frame(groups);
    std::vector<Rect> rects = f.Rects(mode);
    for (const Rect& r : rects) {
      EXPECT_GE(r.x, outX);
      EXPECT_LE(r.x + r.width, outX + int32_t(width));
      EXPECT_GE(r.y, outY);
      EXPECT_LE(r.y + r.height, outY + int32_t(height));
    }
    for (uint32_t b = 0; b < blocks; ++b) {
      if (!groups[b / 16]) continue;
      const int32_t x = outX + int32_t(4 * (b % (width / 4))), y = outY + int32_t(4 * (b / (width / 4)));
      bool covered = false;
      for (const Rect& r : rects) {
        // The block must lie whole inside a single rectangle; one split between two counts as
        // uncovered.
        covered |= x >= r.x && x + 4 <= r.x + r.width && y >= r.y && y + 4 <= r.y + r.height;
      }
      ASSERT_TRUE(covered) << "block " << b << " width " << width << " height " << height;
    }
  }
}

}  // namespace
