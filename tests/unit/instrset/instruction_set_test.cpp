#include "instrset/instruction_set.h"

#include <cstdlib>
#include <random>
#include <string>

#include "tests/support/state_fixture.h"

namespace {

using InstructionSet = StateTest;

std::string entryText(int i) {
  std::string s;
  for (int n = 1; n <= 5; ++n) {
    s += std::string(textView(state.instructionTable[i].fields.field[n]));
    s += '|';
  }
  return s;
}

TEST_F(InstructionSet, FieldCountDecidesTheMeaningOfEachField) {
  loadInstructionLines({"; comment", "", "HALT", "NOP 00", "MOV A,R0 F8", "MOV A,# 23 2",
                        "X Y Z 1 E SIXTH"});
  ASSERT_EQ(5, state.instructionCount);
  EXPECT_EQ("HALT|||||", entryText(1));
  EXPECT_EQ("NOP||00|||", entryText(2));
  EXPECT_EQ("MOV|A,R0|F8|||", entryText(3));
  EXPECT_EQ("MOV|A,#|23|2||", entryText(4));
  EXPECT_EQ("X|Y|Z|1|E|", entryText(5));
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
      std::string line = std::string(mnemonics[random() % 5]) + " " + patterns[random() % 6] + " 00 1";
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

TEST_F(InstructionSet, TableHoldsAtMostTwoHundredFiftyEntries) {
  for (int i = 0; i < MAX_INSTRUCTIONS; ++i) EXPECT_TRUE(addInstructionEntry("NOP 00"));
  EXPECT_TRUE(addInstructionEntry("; a comment still fits"));
  EXPECT_FALSE(addInstructionEntry("NOP 00"));
  EXPECT_EQ(MAX_INSTRUCTIONS, state.instructionCount);
}

}  // namespace
