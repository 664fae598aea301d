#include "instrset/instruction_set.h"

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/state_fixture.h"

namespace {

using InstructionSet = StateTest;

// The lookup of a statement's mnemonic and operand, given as texts.
InstructionMatch matchInstruction(std::string_view mnemonic, std::string_view operand) {
  FieldText mnemonicText = makeText<FIELD_LENGTH>(mnemonic);
  return matchOperand(findMnemonic(mnemonicText), makeText<FIELD_LENGTH>(operand));
}

std::string entryText(int i) {
  std::string s;
  for (int n = 1; n <= 5; ++n) {
    s += std::string(textView(state.instructionTable[i].fields.field[n]));
    s += '|';
  }
  return s;
}

TEST_F(InstructionSet, FieldCountDecidesTheMeaningOfEachField) {
  loadInstructionLines(
      {"; comment", "", "HALT", "NOP 00", "MOV A,R0 F8", "MOV A,# 23 2", "X Y Z 1 E SIXTH"});
  ASSERT_EQ(5, state.instructionCount);
  EXPECT_EQ("HALT|||||", entryText(1));
  EXPECT_EQ("NOP||00|||", entryText(2));
  EXPECT_EQ("MOV|A,R0|F8|||", entryText(3));
  EXPECT_EQ("MOV|A,#|23|2||", entryText(4));
  EXPECT_EQ("X|Y|Z|1|E|", entryText(5));
}

// A declared word in the opcode field declares its mnemonic, alone; beside a pattern
// or a length it is no opcode (the run would store its first letters): no entry.
TEST_F(InstructionSet, ADeclaredWordIsNoOpcode) {
  struct Case {
    const char* line;
    bool entered;
    const char* word;  // handed back for a line that is no entry
  };
  const Case cases[] = {
      {"DB DATA", true, ""},        {"DB   DATA   ; a comment", true, ""},
      {"DB X DATA", false, "DATA"}, {"DB $ DATA 2", false, "DATA"},
      {"DB DATA 2", true, ""},      {"X DB 1 DATA", true, ""},
      {"DB DATAX", true, ""},       {"DB X DATA 1 SIXTH", false, "DATA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    state.instructionCount = 0;
    std::string_view word;
    EXPECT_TRUE(addInstructionEntry(c.line, &word));
    EXPECT_EQ(c.entered ? 1 : 0, state.instructionCount);
    EXPECT_EQ(c.word, word);
  }
}

TEST_F(InstructionSet, LookupTakesTheFirstMatchingEntryInFileOrder) {
  loadInstructionLines({"MOV A,R0 F8 1", "MOV A,# 23 2", "JNZ $ 96 2", "JNZ X 11 2",
                        "ADD A,R0 68 1", "ADD $ 99 1", "ADD A,R1 69 1", "mov A,R0 00 1"});
  struct Case {
    const char* mnemonic;
    const char* operand;
    bool found;
    int index;
  };
  const Case cases[] = {
      {"MOV", "", true, 1},     {"MOV", "A,#", true, 2},  {"MOV", "A,R1", false, 8},
      {"JNZ", "X", true, 3},    {"JNZ", "LOOP", true, 3}, {"ADD", "A,R0", true, 5},
      {"ADD", "A,R1", true, 6}, {"ADD", "", true, 5},     {"mov", "A,R0", true, 8},
      {"NOP", "", false, 8},    {"", "", false, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mnemonic) + " " + c.operand);
    InstructionMatch m = matchInstruction(c.mnemonic, c.operand);
    EXPECT_EQ(c.found, m.found);
    EXPECT_EQ(c.index, m.index);
  }
}

// The index must give the entry a scan in file order gives, on any table.
TEST_F(InstructionSet, IndexAgreesWithAScanInFileOrder) {
  std::mt19937 random(7);
  const char* mnemonics[] = {"A", "B", "C", "MOV", "JMP"};
  const char* patterns[] = {"", "$", "X", "Y", "A,#", "Z"};
  for (int round = 0; round < 50; ++round) {
    state.instructionCount = 0;
    int count = 1 + static_cast<int>(random() % MAX_INSTRUCTIONS);
    for (int i = 0; i < count; ++i) {
      std::string line =
          std::string(mnemonics[random() % 5]) + " " + patterns[random() % 6] + " 00 1";
      addInstructionEntry(line);
    }
    indexInstructionTable();
    for (const char* m : mnemonics) {
      for (const char* p : patterns) {
        int scan = 0;
        for (int i = 1; i <= state.instructionCount && scan == 0; ++i) {
          std::string_view em = textView(state.instructionTable[i].fields.field[1]);
          std::string_view ep = textView(state.instructionTable[i].fields.field[2]);
          if (em == m && (*p == '\0' || ep == "$" || ep == p)) scan = i;
        }
        InstructionMatch got = matchInstruction(m, p);
        EXPECT_EQ(scan != 0, got.found) << m << " " << p;
        if (scan != 0) {
          EXPECT_EQ(scan, got.index) << m << " " << p;
        }
      }
    }
  }
}

// A field may hold anything past its length (the splitter copies eight bytes at a
// time); here every such byte is a letter that would spoil a careless comparison.
FieldText withJunkPastTheEnd(std::string_view text) {
  FieldText field;
  std::memset(field.bytes, 'Q', sizeof field.bytes);
  setText(field, text);
  return field;
}

// Texts are compared on all their bytes, in every eight-byte word, up to byte 30: many
// that differ only in their last byte share slots of the index.
TEST_F(InstructionSet, LongAndAlikeTextsAreToldApart) {
  const std::string m29(29, 'M');
  const std::string m24(24, 'M');
  const std::string q29(29, 'Q');
  const std::string lasts = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const int count = static_cast<int>(lasts.size());
  const int firstM29 = 6, firstQ29 = firstM29 + count, any = firstQ29 + count;
  std::vector<std::string> lines = {"ABCDEFGH P 01 1", "ABCDEFGHI P 02 1", "ABCDEFGHJ P 03 1",
                                    m24 + "CMMMMM P 04 1", "LONGOPS QQQQQQQQQ 05 1"};
  for (char last : lasts) lines.push_back(m29 + last + " P 06 1");
  for (char last : lasts) lines.push_back("LONGOPS " + q29 + last + " 07 1");
  lines.push_back("LONGOPS $ 08 1");
  state.instructionCount = 0;
  for (const std::string& line : lines) addInstructionEntry(line);
  indexInstructionTable();
  struct Case {
    std::string mnemonic;
    std::string operand;
    int index;  // 0: no entry
  };
  std::vector<Case> cases = {
      {"ABCDEFGH", "P", 1},
      {"ABCDEFGHI", "P", 2},
      {"ABCDEFGHJ", "P", 3},
      {"ABCDEFGHK", "P", 0},
      {"ABCDEFG", "P", 0},
      {"ABCDEFGHI", "", 2},
      {m24 + "CMMMMM", "P", 4},
      {m24 + "DMMMMM", "", 0},
      {"LONGOPS", "QQQQQQQQQ", 5},
      {"LONGOPS", "QQQQQQQQ", any},
      {"LONGOPS", "", 5},
      {m29 + "0EXTRA", "P", firstM29},  // cut to 30 characters
      {"LONGOPS", q29 + "1EXTRA", firstQ29 + 1},
  };
  for (int k = 0; k < count; ++k) {
    char absent = static_cast<char>('a' + k % 26);
    cases.push_back({m29 + lasts[k], "P", firstM29 + k});
    cases.push_back({m29 + absent, "", 0});
    cases.push_back({"LONGOPS", q29 + lasts[k], firstQ29 + k});
    cases.push_back({"LONGOPS", q29 + absent, any});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mnemonic + " " + c.operand);
    InstructionMatch byText = matchInstruction(c.mnemonic, c.operand);
    EXPECT_EQ(c.index != 0, byText.found);
    if (c.index != 0) {
      EXPECT_EQ(c.index, byText.index);
    }
    InstructionMatch byField =
        matchOperand(findMnemonic(withJunkPastTheEnd(c.mnemonic)), withJunkPastTheEnd(c.operand));
    EXPECT_EQ(byText.found, byField.found);
    EXPECT_EQ(byText.index, byField.index);
  }
}

TEST_F(InstructionSet, TableHoldsAtMostTwoHundredFiftyEntries) {
  for (int i = 0; i < MAX_INSTRUCTIONS; ++i) EXPECT_TRUE(addInstructionEntry("NOP 00"));
  EXPECT_TRUE(addInstructionEntry("; a comment still fits"));
  // as does a line that is ignored, which makes no entry
  std::string_view word;
  EXPECT_TRUE(addInstructionEntry("DW X DATA", &word));
  EXPECT_EQ("DATA", word);
  EXPECT_FALSE(addInstructionEntry("NOP 00"));
  EXPECT_EQ(MAX_INSTRUCTIONS, state.instructionCount);
}

}  // namespace
