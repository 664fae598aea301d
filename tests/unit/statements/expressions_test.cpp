#include "statements/expressions.h"

#include <string>

#include "statements/symbol_table.h"
#include "tests/support/state_fixture.h"

namespace {

using Expressions = StateTest;

// The rows build on one symbol table: LOOP a label at 123, MAX the constant 1F.
TEST_F(Expressions, EvaluatesEveryRowOnOneSymbolTable) {
  state.locationCounter = 0x123;
  defineSymbol("LOOP", SymbolMode::DEFINE);
  addConstant("MAX", 0x1F);
  struct Case {
    const char* expression;
    std::string result;
    const char* screen;
  };
  const Case cases[] = {
      {"7", "7", ""},
      {"1F", "1F", ""},
      {"ZZ", "ZZ", ""},
      {"+5", "05", ""},
      {"-1", "FF", ""},
      {"5-3-1", "01", ""},
      {"5-3+1", "03", ""},
      {"1-2", "FF", ""},
      {"0-FF-FF", "02", ""},       // -510: 256 is added until the sum is no longer negative
      {"-FF-FF-FF-FF", "04", ""},  // -1020
      {"FF+1", "00", "Hex Overflow in expression    Line 9\n"},
      {"MAX", "1F", ""},
      {"MAX+1", "20", ""},
      {"-MAX", "E1", ""},
      {"MAX-MAX", "00", ""},
      {"LOOP", "^!", ""},
      {"LOOP+1", "01", "Invalid element in expression: LOOP    Line 9\n"},
      {"NEW", "^#", ""},
      {"100", "^$", ""},
      {"5/2", "07", "Invalid operator in expression:/    Line 9\n"},
      {"5+", "05", "Operand missing from expression    Line 9\n"},
      {"", "", ""},
  };
  state.lineCounter = 9;
  int errors = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    capturedScreen.clear();
    EXPECT_EQ(c.result, textView(evaluateExpression(c.expression)));
    EXPECT_EQ(c.screen, capturedScreen);
    errors += *c.screen ? 1 : 0;
    EXPECT_EQ(errors, state.errorCount);
  }
  ASSERT_EQ(4, state.symbolCount);
  EXPECT_EQ(UNRESOLVED, state.symbolTable[3].value);
  EXPECT_EQ("100", textView(state.symbolTable[4].name));
}

TEST_F(Expressions, HexConstantsAndTheirMessagesInOrder) {
  struct Case {
    const char* text;
    int value;
    const char* screen;
  };
  // GH reports H before G because digits are taken from the right. A bad digit counts as zero in
  // its place, so 1G is 1*16+0.
  const Case cases[] = {
      {"F", 15, ""},
      {"0F", 15, ""},
      {"FF", 255, ""},
      {"", 0, ""},
      {"100", 0, "Hex Constant Overflow >>> 100\n"},
      {"GH", 0, "Invalid constant character >>> H\nInvalid constant character >>> G\n"},
      {"f", 0, "Invalid constant character >>> f\n"},
      {"1G", 16, "Invalid constant character >>> G\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    capturedScreen.clear();
    EXPECT_EQ(c.value, hexConstantValue(c.text));
    EXPECT_EQ(c.screen, capturedScreen);
  }
}

TEST_F(Expressions, ByteToHexKeepsTheLowEightBits) {
  struct Case {
    int value;
    const char* text;
    int errors;
  };
  // Above 255 the digits still come out, with one error counted: 4097 is 1001 in hex, which leaves
  // 01.
  const Case cases[] = {
      {0, "00", 0}, {255, "FF", 0}, {256, "00", 1}, {511, "FF", 1}, {4097, "01", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    state.errorCount = 0;
    EXPECT_EQ(c.text, textView(byteToHex(c.value)));
    EXPECT_EQ(c.errors, state.errorCount);
  }
}

TEST_F(Expressions, AddressesHaveFourCharactersWithZeroFirst) {
  EXPECT_EQ("0000", textView(addressToHex(0)));
  EXPECT_EQ("07FF", textView(addressToHex(2047)));
  EXPECT_EQ("0FFF", textView(addressToHex(4095)));
  EXPECT_EQ("01A3", textView(addressToHex(0x1A3)));
}

TEST_F(Expressions, NextTokenTakesARunOfOneClass) {
  struct Case {
    const char* text;
    const char* token;
    const char* rest;
  };
  // Signs form one class, so -- stays together. Z is no hex digit, so the \x84 escape ends before
  // it.
  const Case cases[] = {{"MAX+1", "MAX", "+1"},
                        {"+1", "+", "1"},
                        {"--3", "--", "3"},
                        {"", "", ""},
                        {"A\x84Z", "A", "\x84Z"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FieldText t = makeText<FIELD_LENGTH>(c.text);
    // The call also cuts the token off t, so the rest can only be checked afterwards.
    EXPECT_EQ(c.token, textView(nextToken(t)));
    EXPECT_EQ(c.rest, textView(t));
  }
}

// A run of one class with no sign in front is a single term, whatever its characters:
// a sign inside a run of other characters is no operator.
TEST_F(Expressions, ARunOfOtherCharactersIsOneTerm) {
  struct Case {
    const char* expression;
    const char* result;
  };
  // Three characters make a symbol, and the second @@@ finds entry 1 again, hence two symbols at
  // the end.
  const Case cases[] = {{"@", "@"}, {"@+", "@+"}, {"@@@", "^!"}, {",+-", "^\""}, {"@@@", "^!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(c.result, textView(evaluateExpression(c.expression)));
  }
  EXPECT_EQ("", capturedScreen);
  EXPECT_EQ(2, state.symbolCount);
}

TEST_F(Expressions, SignedThirtyCharacterExpressionLosesItsLastCharacter) {
  // "0" in front of "-1+1+...": the last "1" falls off, leaving an operator at the end.
  std::string e = "-1+1+1+1+1+1+1+1+1+1+1+1+1+1+1";
  ASSERT_EQ(30u, e.size());
  // Fourteen +1 pairs follow the -1 and the last loses its digit: -1+13 is 12, hex 0C.
  EXPECT_EQ("0C", textView(evaluateExpression(e)));
  EXPECT_EQ("Operand missing from expression\n", capturedScreen);
}

TEST_F(Expressions, FullTableGivesZeroForANewName) {
  for (int i = 0; i < MAX_SYMBOLS; ++i) {
    std::string name = "CON";
    name += std::to_string(i);
    addConstant(name, 1);
  }
  EXPECT_EQ("00", textView(evaluateExpression("NEWNAME")));
  EXPECT_EQ("Too many labels, Label table is full\n", capturedScreen);
  EXPECT_EQ(1, state.errorCount);
}

}  // namespace
