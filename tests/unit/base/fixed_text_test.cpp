#include "base/fixed_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Numbers are right-aligned and never cut: the listings' columns and the reports'
// line numbers depend on it.
TEST(FixedText, DecimalNumbersAreRightAlignedAndNeverCut) {
  struct Case {
    long value;
    int width;
    std::string text;
  };
  const Case cases[] = {
      {0, 0, "0"},          {7, 4, "   7"},        {10, 4, "  10"},
      {99, 4, "  99"},      {100, 4, " 100"},      {1786, 4, "1786"},
      {10000, 4, "10000"},  {123456789, 0, "123456789"},
      {-1, 0, "-1"},        {-999, 5, " -999"},    {-1000, 4, "-1000"},
      {2147483647L, 0, "2147483647"},
      // The most negative long, whose magnitude no long holds: 64 bits wide on the POSIX
      // hosts, 32 on Windows.
      {std::numeric_limits<long>::min(), 0, std::to_string(std::numeric_limits<long>::min())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    char room[32];
    std::memset(room, '#', sizeof room);
    char* end = putDecimal(room, c.value, c.width);
    EXPECT_EQ(c.text, std::string(room, end));
    EXPECT_EQ('#', *end);  // nothing past the number is touched
    FixedText<8> cut{};
    appendDecimal(cut, c.value, c.width);
    EXPECT_EQ(c.text.substr(0, 8), std::string(textView(cut)));
  }
}

}  // namespace
