#include "instrset/field_splitter.h"

#include "base/text_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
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
      {std::string("L\x84\x00Z", 4) + " NOP",
       true,
       {std::string("L\x84\x00Z", 4), "NOP", "", "", ""}},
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

std::vector<std::pair<int, int>> spansOf(const LexedLine& line) {
  std::vector<std::pair<int, int>> out;
  for (int n = 1; n <= line.count; ++n) out.emplace_back(line.span[n].start, line.span[n].length);
  return out;
}

// Each field's place in the text as written, all of its length (also past 30), where
// the comment begins and where a dropped sixth field begins.
TEST(FieldSplitter, GivesEachFieldWithItsPlaceInTheText) {
  struct Case {
    std::string text;
    std::vector<std::pair<int, int>> spans;
    int comment, rest;
  };
  const std::string forty(40, 'Q');
  const Case cases[] = {
      {"", {}, 0, 0},
      {" \t ; note", {}, 3, 3},
      {"  MOV\tA,#3F ; load", {{2, 3}, {6, 5}}, 12, 12},
      {"X;Y", {{0, 1}}, 1, 1},
      {"L " + forty + "\tB", {{0, 1}, {2, 40}, {43, 1}}, 44, 44},
      {"P Q R S T U V", {{0, 1}, {2, 1}, {4, 1}, {6, 1}, {8, 1}}, 13, 10},
      {"P Q R S T \t;U", {{0, 1}, {2, 1}, {4, 1}, {6, 1}, {8, 1}}, 11, 11},
      {"P Q R S T\t\tU;", {{0, 1}, {2, 1}, {4, 1}, {6, 1}, {8, 1}}, 12, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LexedLine line;
    EXPECT_EQ(!c.spans.empty(), lexFields(c.text, line));
    EXPECT_EQ(c.spans, spansOf(line));
    EXPECT_EQ(c.comment, line.comment);
    EXPECT_EQ(c.rest, line.rest);
  }
}

TEST(FieldSplitter, EmptyTextLeavesTheListAlone) {
  FieldList list{};
  setText(list.field[1], "KEEP");
  EXPECT_FALSE(splitFields("", list));
  EXPECT_EQ("KEEP", textView(list.field[1]));
}

// A source line's fields, as the short path gives them, must be those the rule gives
// for the upper-cased line, and a set line's those it gives for the line as written,
// whatever lies in the line's room past its length.
void expectLineAgreesWithRule(std::string_view text, char junk) {
  SCOPED_TRACE(std::string(text) + " then " + std::to_string(charCode(junk)));
  LineText line;
  std::memset(line.bytes, junk, sizeof line.bytes);
  setText(line, text);
  std::string upperText(textView(line));
  for (char& c : upperText) c = upperCaseChar(c);
  LexedLine expected, direct;
  std::memset(&expected, 0x55, sizeof expected);
  std::memset(&direct, 0x55, sizeof direct);
  bool found = lexFields(upperText, expected);
  EXPECT_EQ(found, lexSourceLine(line, direct));
  EXPECT_EQ(fieldsOf(expected.fields), fieldsOf(direct.fields));
  EXPECT_EQ(expected.count, direct.count);
  EXPECT_EQ(spansOf(expected), spansOf(direct));
  for (int n = direct.count + 1; n <= FIELD_COUNT; ++n) {
    EXPECT_EQ(0, direct.span[n].start + direct.span[n].length) << n;
  }
  EXPECT_EQ(std::min(upperText.find(';'), upperText.size()), direct.comment);
  EXPECT_EQ(expected.comment, direct.comment);
  EXPECT_EQ(expected.rest, direct.rest);
  EXPECT_EQ(found, holdsField(textView(line)));
  FieldList ruleFields, setFields;
  std::memset(&ruleFields, 0x55, sizeof ruleFields);
  std::memset(&setFields, 0x55, sizeof setFields);
  EXPECT_EQ(splitFields(textView(line), ruleFields), splitSetLine(line, setFields));
  if (!text.empty()) {
    EXPECT_EQ(fieldsOf(ruleFields), fieldsOf(setFields));
  }
}

const char JUNK[] = {' ', ';', 'a', '\t'};

// At the lengths and places where the one-word map of the code part begins and ends.
TEST(FieldSplitter, ALineGivesTheFieldsOfItsUpperCasedText) {
  const std::string texts[] = {
      "loop    mov     a,#3f            ; step",
      "abcdefgh ijklmnopq rstuvwxyz0123456789abcdefghij\tx;y",
      std::string(29, 'q') + "z " + std::string(31, 'w') + "\t" + std::string(8, 'e') + ";",
      "\t\t  start\tdjnz\tr6,#tdone\t\t",
      "a\xe4\xfc`{@[z b c d e f g",
      "mov;a",
      "        jnz",
      "; a comment only",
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
      std::string(250, ' ') + "x ;",
      std::string(255, 'm'),
  };
  for (const std::string& text : texts) {
    for (char junk : JUNK) expectLineAgreesWithRule(text, junk);
  }
}

#ifdef TAVIR_SOURCE_ROOT
// Every line of every input the suite has: the golden cases, the examples, the
// instruction sets and the fuzzing corpus, cut as the reader cuts them.
void addLinesOf(const std::filesystem::path& file, std::vector<std::string>& lines) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string line;
  for (char c : bytes) {
    if (c == '\r' || c == '\n' || c == 26) {
      lines.push_back(line);
      line.clear();
    } else if (line.size() < MAX_LINE) {
      line += c;
    }
  }
  lines.push_back(line);
}
#endif

std::vector<std::string> linesOfTheSuite() {
  std::vector<std::string> lines;
#ifdef TAVIR_SOURCE_ROOT
  namespace fs = std::filesystem;
  const fs::path root(TAVIR_SOURCE_ROOT);
  addLinesOf(root / "INSTR.SET", lines);
  const char* folders[] = {"tests/golden/cases", "examples", "sets", "fuzz/corpus"};
  std::error_code error;
  for (const char* folder : folders) {
    fs::recursive_directory_iterator it(root / folder, error), end;
    EXPECT_FALSE(error) << folder;
    for (; !error && it != end; it.increment(error)) {
      bool expected = it->path().string().find("/expected/") != std::string::npos;
      if (it->is_regular_file(error) && !expected) addLinesOf(it->path(), lines);
    }
  }
#endif
  return lines;
}

TEST(FieldSplitter, EveryLineOfTheSuiteGivesTheFieldsOfTheRule) {
  std::vector<std::string> lines = linesOfTheSuite();
#ifdef TAVIR_SOURCE_ROOT
  EXPECT_GT(lines.size(), 1000u);
#endif
  for (const std::string& line : lines) {
    for (char junk : JUNK) expectLineAgreesWithRule(line, junk);
  }
}

// Random lines of blanks, words of every length up to 40 and the characters that
// matter: ";", "#", ",", letters of both cases and bytes above 127; at the lengths
// around the map's 64 bytes and the line's 255.
TEST(FieldSplitter, RandomLinesGiveTheFieldsOfTheRule) {
  std::mt19937 random(18);
  const std::string letters = "aAzZmM09#,;$+-@`{\x80\xe1\xfa\xff";
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const int lengths[] = {0, 1, 15, 16, 17, 31, 32, 33, 47, 48, 62, 63, 64, 65, 80, 254, 255};
  for (int round = 0; round < 20000; ++round) {
    int around = std::max(0, lengths[pick(17)] + pick(3) - 1);
    std::size_t target = static_cast<std::size_t>(round % 2 == 0 ? around : pick(256));
    std::string text;
    while (text.size() < target) {
      int blanks = 1 + pick(3);
      for (int i = 0; i < blanks; ++i) text += pick(2) == 0 ? ' ' : '\t';
      int word = pick(5) == 0 ? 1 + pick(40) : 1 + pick(8);
      for (int i = 0; i < word; ++i) {
        text += pick(4) == 0
                    ? letters[static_cast<std::size_t>(pick(static_cast<int>(letters.size())))]
                    : static_cast<char>('a' + pick(26));
      }
    }
    if (pick(3) == 0) text.erase(0, static_cast<std::size_t>(pick(3)));  // no blank first
    if (pick(3) == 0) text.insert(0, std::string(static_cast<std::size_t>(pick(20)), ' '));
    text.resize(std::min(target, std::size_t{MAX_LINE}));
    expectLineAgreesWithRule(text, JUNK[pick(4)]);
  }
}

}  // namespace
