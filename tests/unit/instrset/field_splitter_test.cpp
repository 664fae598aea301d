#include "instrset/field_splitter.h"

#include "base/text_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> fieldsOf(const FieldList& list) {
  std::vector<std::string> out;
  for (int n = 1; n <= FIELD_COUNT; ++n) out.emplace_back(textView(list.field[n]));
  return out;
}

TEST(FieldSplitter, CutsLinesIntoFiveFieldsOfThirtyCharacters) {
  struct Case {
    std::string text;
    bool result;
    std::vector<std::string> fields;
  };
  const std::string forty(40, 'Q');
  const Case cases[] = {
      {"   ", false, {"", "", "", "", ""}},
      {"  ; only a comment", false, {"", "", "", "", ""}},
      {"\t \t;", false, {"", "", "", "", ""}},
      {"MOV A,R0 ; load", true, {"MOV", "A,R0", "", "", ""}},
      {"MOV\tA,#3F", true, {"MOV", "A,#3F", "", "", ""}},
      {"\t MOV  \t A,#3F \t", true, {"MOV", "A,#3F", "", "", ""}},
      {"P Q R S T U V", true, {"P", "Q", "R", "S", "T"}},
      {"P Q R S T;U", true, {"P", "Q", "R", "S", "T"}},
      {"X;Y", true, {"X", "", "", "", ""}},
      {forty + " B", true, {forty.substr(0, 30), "B", "", "", ""}},
      {"A, B", true, {"A,", "B", "", "", ""}},
      {std::string("L\x84\x00Z", 4) + " NOP", true, {std::string("L\x84\x00Z", 4), "NOP", "", "", ""}},
      // fields that end with the longest line, and past it
      {std::string(250, ' ') + "ABCDE", true, {"ABCDE", "", "", "", ""}},
      {std::string(224, ' ') + forty.substr(0, 31), true, {forty.substr(0, 30), "", "", "", ""}},
      {std::string(290, '\t') + "X Y" + std::string(20, ' ') + "Z", true, {"X", "Y", "Z", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FieldList list{};
    setText(list.field[4], "stale");
    EXPECT_EQ(c.result, splitFields(c.text, list));
    EXPECT_EQ(c.fields, fieldsOf(list));
    EXPECT_EQ(c.result, holdsField(c.text));  // the short test of comment lines agrees
  }
}

TEST(FieldSplitter, EmptyTextLeavesTheListAlone) {
  FieldList list{};
  setText(list.field[1], "KEEP");
  EXPECT_FALSE(splitFields("", list));
  EXPECT_EQ("KEEP", textView(list.field[1]));
}

// The source's fields come from the line as written; they must be those of the
// upper-cased line, at every length and position the word-wide copy meets.
TEST(FieldSplitter, UpperCasedFieldsAreThoseOfTheUpperCasedText) {
  const std::string texts[] = {
      "loop    mov     a,#3f            ; step",
      "abcdefgh ijklmnopq rstuvwxyz0123456789abcdefghij\tx;y",
      std::string(29, 'q') + "z " + std::string(31, 'w') + "\t" + std::string(8, 'e') + ";",
      "\t\t  start\tdjnz\tr6,#tdone\t\t",
      "a\xe4\xfc`{@[z b c d e f g",
      "mov;a",
      "        jnz",
      "; a comment only",
      "p q r s t u v w ; past the fifth field",
      std::string(250, ' ') + "x ;",
      std::string(300, ' ') + "x ; longer than a line",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    FieldList upper{}, direct{};
    std::string upperText = text;  // every length, so not through upperCase's 255
    for (char& c : upperText) c = upperCaseChar(c);
    bool expected = splitFields(upperText, upper);
    std::size_t comment = 0;
    EXPECT_EQ(expected, splitUpperCasedFields(text, direct, comment));
    EXPECT_EQ(fieldsOf(upper), fieldsOf(direct));
    EXPECT_EQ(std::min(text.find(';'), text.size()), comment);
  }
}

// A source line is split in place, looking past its length: what lies there must not
// matter, wherever the line's code part ends.
TEST(FieldSplitter, ALineGivesTheFieldsOfItsText) {
  const std::string texts[] = {
      "loop    mov     a,#3f            ; step",
      "        jnz",
      "x",
      "",
      "   ",
      ";",
      "p q r s t u v w ; past the fifth field",
      std::string(15, 'a') + " " + std::string(16, 'b') + " " + std::string(31, 'c'),
      std::string(62, ' ') + "x;",
      std::string(63, ' ') + "x;",
      std::string(63, ' ') + ";",
      std::string(64, ' ') + "x",
      std::string(40, ' ') + std::string(23, 'q'),
      std::string(40, ' ') + std::string(24, 'q') + " z",
      "a\xe4\xfc`{@[z\tb c;d",
      std::string(255, 'm'),
  };
  const char junk[] = {' ', ';', 'a', '\t'};
  for (const std::string& text : texts) {
    for (char j : junk) {
      SCOPED_TRACE(text + " then " + std::string(1, j));
      LineText line;
      std::memset(line.bytes, j, sizeof line.bytes);
      setText(line, text);
      FieldList expected{}, direct{};
      setText(expected.field[2], "stale");
      setText(direct.field[2], "stale");
      std::size_t expectedComment = 99, comment = 99;
      bool found = splitUpperCasedFields(text, expected, expectedComment);
      EXPECT_EQ(found, splitUpperCasedLine(line, direct, comment));
      EXPECT_EQ(fieldsOf(expected), fieldsOf(direct));
      EXPECT_EQ(expectedComment, comment);
    }
  }
}

}  // namespace
