// A message box's text laid out for a box: tabs to stops of eight characters, CR LF ends.
#include "platform/win32/user/message_text.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageText, TabsAdvanceToTheNextStopAndLineEndsAreNewlines) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"    /P  \t- Preload.\r\n    /L##\t- Loop.", "    /P          - Preload.\n    /L##        - Loop."},
      {"\tx", "        x"},
      {"1234567\tx", "1234567 x"},
      {"12345678\tx", "12345678        x"},
      {"a\tb\tc\nd\te", "a       b       c\nd       e"},
      {"no tabs\r alone", "no tabs\r alone"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(LayOutMessageText(c.in), c.out) << c.in;
}

}  // namespace
