#include "base/fixed_text.h"
#include "base/number_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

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
      {0, 0, "0"},
      {7, 4, "   7"},
      {10, 4, "  10"},
      {99, 4, "  99"},
      {100, 4, " 100"},
      {1786, 4, "1786"},
      {10000, 4, "10000"},
      {123456789, 0, "123456789"},
      {-1, 0, "-1"},
      {-999, 5, " -999"},
      {-1000, 4, "-1000"},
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

// The listings' four-column numbers take a short path: it must put what the general
// conversion puts, at every number and around each of its limits.
TEST(FixedText, FourColumnNumbersAreThoseOfTheGeneralConversion) {
  std::vector<long> values = {-2147483648L, -100000, -1000,  -999,       -10,
                              -1,           99999,   100000, 2147483647L};
  for (long v = -1; v <= 20000; ++v) values.push_back(v);
  for (long v : values) {
    SCOPED_TRACE(v);
    char general[32], shortPath[32];
    std::memset(general, '#', sizeof general);
    std::memset(shortPath, '#', sizeof shortPath);
    char* generalEnd = putDecimal(general, v, 4);
    char* shortEnd = putFourColumnNumber(shortPath, v);
    EXPECT_EQ(std::string(general, generalEnd), std::string(shortPath, shortEnd));
    EXPECT_EQ('#', *shortEnd);
  }
}

TEST(FixedText, HexDigitsAreCapitalsAndReadBack) {
  std::string digits;
  for (int v = 0; v < 16; ++v) {
    digits += hexDigit(v);
    EXPECT_EQ(v, hexValue(hexDigit(v)));
  }
  EXPECT_EQ("0123456789ABCDEF", digits);
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(digits.find(static_cast<char>(c)) != std::string::npos && c != 0,
              isHexDigit(static_cast<char>(c)))
        << c;
  }
}

}  // namespace
