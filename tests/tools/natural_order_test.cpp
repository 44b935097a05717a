// Natural order of file names, numbers compared by value, and the PNG listing that uses it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/tools/encode_fixture.h"
#include "tools/vexotool/encode/natural_order.h"
#include "tools/vexotool/encode/png_input.h"

namespace {

// Swapped pairs check that the order is strict, and "a" against itself that equal names are not
// less; std::sort needs both. "x1" and "x01" have the same value, yet one must come first, or
// their order would depend on the input.
TEST(NaturalLess, NumbersCompareByValue) {
  const struct {
    const char *a, *b;
    bool less;
  } cases[] = {
      {"2", "10", true},
      {"10", "2", false},
      {"f9.png", "f10.png", true},
      {"f10.png", "f9.png", false},
      {"a", "a1", true},
      {"a1", "a", false},
      {"x1", "x01", true},
      {"x01", "x1", false},
      {"x007", "x8", true},
      {"b", "a10", false},
      {"a10b", "a10c", true},
      {"a", "a", false},
      {"18446744073709551616", "18446744073709551615", false},  // longer than any integer
  };
  for (const auto& c : cases) EXPECT_EQ(NaturalLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

// The files hold only an "x", so the listing has to go by name without reading a picture. The text
// file must be left out.
TEST(ListPngFiles, SortsNumbersInNamesByValue) {
  const std::string dir = TempPath("natural_order");
  std::filesystem::create_directories(dir);
  for (const char* name : {"10.png", "2.png", "1.png", "frame_10.png", "frame_9.png", "notes.txt"})
    std::ofstream(dir + "/" + name) << "x";
  std::vector<std::string> files;
  std::string error;
  ASSERT_TRUE(ListPngFiles(dir, &files, &error)) << error;
  std::vector<std::string> names;
  for (const std::string& f : files) names.push_back(std::filesystem::path(f).filename().string());
  // Plain byte order would put 10.png before 2.png and frame_10.png before frame_9.png.
  EXPECT_EQ(names, (std::vector<std::string>{"1.png", "2.png", "10.png", "frame_9.png", "frame_10.png"}));
}

}  // namespace
