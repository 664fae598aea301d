#include "statements/extended_expressions.h"

#include <string>

#include "statements/extended_symbols.h"
#include "tests/support/state_fixture.h"

namespace {

using ExtendedExpressions = StateTest;

FieldText name(const char* text) { return makeText<FIELD_LENGTH>(text); }

// A letter and a number: appended, not `"L" + std::to_string(n)`, which draws GCC 12's
// false -Wrestrict warning at -O2.
std::string numberedName(char letter, int number) {
  std::string text(1, letter);
  text += std::to_string(number);
  return text;
}

TEST(ExtendedTokens, NumbersInEveryFormAndRadix) {
  struct Case {
    const char* text;
    bool decimal;
    TokenKind kind;
    int32_t value;
    std::size_t end;
  };
  const Case cases[] = {
      {"1F", false, TokenKind::NUMBER, 0x1F, 2},
      {"0x1F", false, TokenKind::NUMBER, 0x1F, 4},
      {"0X1f", true, TokenKind::NUMBER, 0x1F, 4},
      {"$1F+", false, TokenKind::NUMBER, 0x1F, 3},
      {"1Fh", false, TokenKind::NUMBER, 0x1F, 3},
      {"0FFh", true, TokenKind::NUMBER, 0xFF, 4},
      {"0B1h", false, TokenKind::NUMBER, 0xB1, 4},  // the suffix wins over the prefix
      {"0b1010", false, TokenKind::NUMBER, 10, 6},  // 0b wins over the radix
      {"0B", false, TokenKind::NUMBER, 0x0B, 2},    // no binary digit: the hex byte
      {"%1010", true, TokenKind::NUMBER, 10, 5},
      {"00110000b", true, TokenKind::NUMBER, 0x30, 9},  // RADIX 10: a suffix b is binary
      {"0xDB", true, TokenKind::NUMBER, 0xDB, 4},       // but 0x wins over it
      {"1B", false, TokenKind::NUMBER, 0x1B, 2},        // radix 16: the hex byte
      {"010B", false, TokenKind::NUMBER, 0x10B, 4},
      {"012b", true, TokenKind::BAD_NUMBER, 0, 4},
      {"'A'", false, TokenKind::NUMBER, 65, 3},
      {"'a'", false, TokenKind::NUMBER, 97, 3},
      {"''''", false, TokenKind::NUMBER, 39, 4},
      {"10", false, TokenKind::NUMBER, 16, 2},
      {"10", true, TokenKind::NUMBER, 10, 2},
      {"100", false, TokenKind::NUMBER, 256, 3},  // a name of the program's own language
      {"AB", false, TokenKind::NUMBER, 0xAB, 2},
      {"AB", true, TokenKind::NAME, 0, 2},
      {"ABC", false, TokenKind::NAME, 0, 3},
      {"LP", false, TokenKind::NAME, 0, 2},
      {"X1", false, TokenKind::NAME, 0, 2},
      {"_1", false, TokenKind::NAME, 0, 2},
      {".loop+1", false, TokenKind::NAME, 0, 5},  // a local name
      {".5", false, TokenKind::BAD_CHARACTER, 0, 1},
      {"$", false, TokenKind::LOCATION, 0, 1},
      {"$+1", false, TokenKind::LOCATION, 0, 1},
      {"  <<", false, TokenKind::OPERATOR, '<', 4},
      {"1F", true, TokenKind::BAD_NUMBER, 0, 2},
      {"12G", false, TokenKind::BAD_NUMBER, 0, 3},
      {"$G", false, TokenKind::BAD_NUMBER, 0, 2},
      {"'AB'", false, TokenKind::BAD_NUMBER, 0, 4},
      {"123456789h", false, TokenKind::BAD_NUMBER, 0, 10},  // past 32 bits
      {"<", false, TokenKind::BAD_CHARACTER, 0, 1},
      {"", false, TokenKind::END, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExtendedToken token = scanToken(c.text, 0, c.decimal);
    EXPECT_EQ(c.kind, token.kind);
    EXPECT_EQ(c.end, token.end);
    if (c.kind == TokenKind::NUMBER) {
      EXPECT_EQ(c.value, token.value);
    } else if (c.kind == TokenKind::OPERATOR) {
      EXPECT_EQ(c.value, token.op);
    }
  }
}

// One table for the rows: TABLE a label at 345, MAX a constant 1F, NEXT used before
// its definition; $ is 120.
TEST_F(ExtendedExpressions, PrecedenceNamesAndFunctions) {
  defineExtendedLabel(name("TABLE"), 0x345);
  defineExtendedConstant(name("MAX"), 0x1F, NameKind::CONSTANT);
  struct Case {
    const char* text;
    int32_t value;
    bool known, address;
  };
  const Case cases[] = {
      {"1+2*3", 7, true, false},
      {"(1+2)*3", 9, true, false},
      {"10-4-2", 10, true, false},  // hex, grouped to the left
      {"20/4/2", 4, true, false},
      {"1+1<<2", 8, true, false},
      {"1|2^3&6", 1 | (2 ^ (3 & 6)), true, false},
      {"-1", -1, true, false},
      {"~0", -1, true, false},
      {"- -+2", 2, true, false},
      {"-2*3", -6, true, false},
      {"7/-2", -3, true, false},
      {"1<<40", 0, true, false},
      {"-8>>1", -4, true, false},
      {"LOW(TABLE)", 0x45, true, false},
      {"high (TABLE)", 3, true, false},
      {"LOW(-1)", 0xFF, true, false},
      {"TABLE", 0x345, true, true},
      {"table + 1", 0x346, true, true},
      {"2+TABLE", 0x347, true, true},
      {"TABLE-TABLE", 0, true, false},
      {"TABLE*2", 0x68A, true, false},
      {"MAX+1", 0x20, true, false},
      {"$+16", 0x136, true, true},
      {"NEXT", 0, false, false},
      {"NEXT-TABLE", 0, false, false},
      {"LOW(NEXT)", 0, false, false},
      {"'0'+MAX", 0x4F, true, false},
      {"Low", 0, false, false},  // a name, without its parenthesis
  };
  ExpressionContext context{0x120, false, UnknownNames::WAIT};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExtendedValue v{};
    ASSERT_TRUE(evaluateExtendedExpression(c.text, context, v));
    EXPECT_EQ(c.known, v.known);
    if (c.known) {
      EXPECT_EQ(c.value, v.value);
    }
    EXPECT_EQ(c.address, v.address);
  }
  EXPECT_EQ("", capturedScreen);
  int next = findExtendedName(name("NEXT"));
  ASSERT_NE(0, next);
  EXPECT_EQ(NameKind::UNDEFINED, extendedSymbol(next).kind);
  EXPECT_EQ(0, state.errorCount);
}

TEST_F(ExtendedExpressions, ErrorsAreReportedOnceAtTheLine) {
  defineExtendedConstant(name("ZERO"), 0, NameKind::CONSTANT);
  state.lineCounter = 4;
  struct Case {
    const char* text;
    UnknownNames unknown;
    const char* screen;
  };
  const Case cases[] = {
      {"(1+2", UnknownNames::WAIT, "Unbalanced parenthesis >>> (1+2    Line 4\n"},
      {"1+2)", UnknownNames::WAIT, "Unbalanced parenthesis >>> 1+2)    Line 4\n"},
      {"LOW(1", UnknownNames::WAIT, "Unbalanced parenthesis >>> LOW(1    Line 4\n"},
      {"4/ZERO", UnknownNames::WAIT, "Division by zero >>> 4/ZERO    Line 4\n"},
      {"4/(1-1)+(", UnknownNames::WAIT, "Division by zero >>> 4/(1-1)+(    Line 4\n"},
      {"5+", UnknownNames::WAIT, "Operand missing from expression >>> 5+    Line 4\n"},
      {"", UnknownNames::WAIT, "Operand missing from expression >>>     Line 4\n"},
      {"5 5", UnknownNames::WAIT, "Operator missing in expression >>> 5 5    Line 4\n"},
      {"1G+1", UnknownNames::WAIT, "Invalid number >>> 1G    Line 4\n"},
      {"1 % 2", UnknownNames::WAIT, "Invalid character in expression >>> %    Line 4\n"},
      {"1<2", UnknownNames::WAIT, "Invalid character in expression >>> <    Line 4\n"},
      {"LATER+1", UnknownNames::REFUSE, "Undefined name >>> LATER    Line 4\n"},
  };
  int errors = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    capturedScreen.clear();
    ExtendedValue v{};
    EXPECT_FALSE(evaluateExtendedExpression(c.text, ExpressionContext{0, false, c.unknown}, v));
    EXPECT_EQ(c.screen, capturedScreen);
    EXPECT_EQ(++errors, state.errorCount);
  }
  EXPECT_EQ(0, findExtendedName(name("LATER")));  // refused names are not entered
}

// With --strict, a number that 0b makes binary where hex would read it otherwise.
TEST_F(ExtendedExpressions, StrictReportsBinaryThatReadsAsHex) {
  state.strictSwitch = true;
  state.lineCounter = 7;
  ExtendedValue v{};
  for (const char* text : {"0b1010", "0B1h", "0b12", "1010b"}) {
    ASSERT_TRUE(
        evaluateExtendedExpression(text, ExpressionContext{0, false, UnknownNames::WAIT}, v))
        << text;
  }
  ASSERT_TRUE(
      evaluateExtendedExpression("0b1010", ExpressionContext{0, true, UnknownNames::WAIT}, v));
  EXPECT_EQ("Number read as binary, not as hex >>> 0b1010    Line 7\n", capturedScreen);
  EXPECT_EQ(10, v.value);
}

TEST_F(ExtendedExpressions, NamesAreCutTo30AndCaseBlind) {
  defineExtendedLabel(name("A_NAME_OF_EXACTLY_THIRTY_CHARS"), 0x10);
  ExtendedValue v{};
  ASSERT_TRUE(evaluateExtendedExpression("a_name_of_exactly_thirty_chars_and_more",
                                         ExpressionContext{0, false, UnknownNames::REFUSE}, v));
  EXPECT_EQ(0x10, v.value);
  EXPECT_TRUE(v.address);
}

// Every name of a large table is found again, and a second definition is refused.
TEST_F(ExtendedExpressions, TenThousandNamesAndNamesDefinedTwice) {
  constexpr int COUNT = 12000;
  for (int i = 0; i < COUNT; ++i) {
    std::string label = numberedName('L', i * 7919);
    ASSERT_NE(0, defineExtendedLabel(name(label.c_str()), i)) << label;
  }
  for (int i = COUNT - 1; i >= 0; --i) {
    std::string label = numberedName('L', i * 7919);
    int entry = findExtendedName(name(label.c_str()));
    ASSERT_EQ(i + 1, entry) << label;
    EXPECT_EQ(i, extendedSymbol(entry).value);
  }
  state.lineCounter = 2;
  EXPECT_EQ(0, defineExtendedLabel(name("L7919"), 99));
  EXPECT_EQ(0, defineExtendedConstant(name("L7919"), 99, NameKind::CONSTANT));
  EXPECT_EQ(1, extendedSymbol(2).value);
  EXPECT_EQ("Name defined twice >>> L7919    Line 2\nName defined twice >>> L7919    Line 2\n",
            capturedScreen);
  // A name that was only used takes its definition.
  int used = enterExtendedName(name("FORWARD"));
  EXPECT_EQ(used, defineExtendedLabel(name("FORWARD"), 5));
  EXPECT_EQ(NameKind::LABEL, extendedSymbol(used).kind);
  // A new run clears the slots that the names took, and no other.
  clearExtendedState(state.extended);
  EXPECT_EQ(0, findExtendedName(name("L7919")));
  for (uint16_t slot : state.extended.symbolSlot) ASSERT_EQ(0, slot);
}

TEST_F(ExtendedExpressions, AFullTableIsReportedOnce) {
  for (int i = 0; i < MAX_EXTENDED_SYMBOLS; ++i) {
    std::string label = numberedName('N', i);
    ASSERT_NE(0, enterExtendedName(name(label.c_str())));
  }
  state.lineCounter = 3;
  EXPECT_EQ(0, enterExtendedName(name("ONE_TOO_MANY")));
  EXPECT_EQ(0, defineExtendedLabel(name("TWO_TOO_MANY"), 0));
  EXPECT_EQ("Too many names, the name table is full    Line 3\n", capturedScreen);
  EXPECT_EQ(1, state.errorCount);
}

}  // namespace
