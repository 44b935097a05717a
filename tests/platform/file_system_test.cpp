// File identity, byte search and the scaled product, on Linux and (under Wine) on Windows.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/file_system.h"
#include "platform/mul_div.h"
#include "tests/support/temp_dir.h"

namespace {

// Checks file identity on real files in a temporary directory, byte search in data with an
// embedded zero, and a split multiply-divide against a wider product. The tests share no state.
// WriteText's stream is a temporary that closes at the end of the statement, so the file is
// complete before SameFile looks at it.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(FileSystem, SameFileTellsFilesApartAndSeesThroughSpellings) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string a = dir.File("a"), b = dir.File("b");
  WriteText(a, "x");
  WriteText(b, "x");
  EXPECT_TRUE(SameFile(a, a));
  EXPECT_TRUE(SameFile(a, dir.path() + "/./a"));
  EXPECT_FALSE(SameFile(a, b));
  EXPECT_FALSE(SameFile(a, dir.File("missing")));
  // A missing file matches nothing, not even its own path, so comparing the strings would not be
  // enough.
  EXPECT_FALSE(SameFile(dir.File("missing"), dir.File("missing")));
}

TEST(FileSystem, FindBytes) {
  const std::string hay = std::string("ab\0cdSELFPLAY", 13) + "SELF";
  const struct {
    std::string needle;
    long at;  // -1: not found
  } cases[] = {{"SELFPLAY", 5}, {std::string("\0c", 2), 2}, {"SELFPLAYS", 5}, {"PLAYX", -1}, {"SELFS", -1}};
  // SELFS fails at both places where SELF occurs: P follows the one at 5, and the data ends after
  // the one at 13.
  for (const auto& c : cases) {
    const void* found = FindBytes(hay.data(), hay.size(), c.needle.data(), c.needle.size());
    EXPECT_EQ(found ? static_cast<const char*>(found) - hay.data() : -1, c.at) << c.needle;
  }
  EXPECT_EQ(FindBytes(hay.data(), 4, "SELF", 4), nullptr);  // only within the given length
  EXPECT_FALSE(OwnExecutablePath().empty());
}

TEST(MulDiv, SplitProductMatchesTheWideOne) {
  const struct {
    uint64_t x, b, c;
  } cases[] = {{0, 1000, 3},
               {999, 1000, 1000},
               {(uint64_t(1) << 62) + 12345, 1000, 10000000},
               {~uint64_t(0) / 1000, 999, 1000},
               {123456789012345, 88200, 100000},
               {7, 3, 2}};
  // The case 7 * 3 / 2 needs the remainder: 7 / 2 * 3 alone gives 9, and the left-over 1 * 3 / 2
  // adds the 1 missing from 10.
  for (const auto& c : cases) {
#ifdef __SIZEOF_INT128__
    const uint64_t wide = uint64_t((unsigned __int128)c.x * c.b / c.c);
#else
    const uint64_t wide = MulDivFloor(c.x, c.b, c.c);
#endif
    EXPECT_EQ(MulDivFloorSplit(c.x, c.b, c.c), wide) << c.x << " * " << c.b << " / " << c.c;
  }
}

}  // namespace
