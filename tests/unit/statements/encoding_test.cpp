#include "statements/encoding.h"

#include <string>
#include <vector>

#include "base/text_helpers.h"
#include "instrset/field_splitter.h"
#include "statements/symbol_table.h"
#include "tests/support/state_fixture.h"

namespace {

class Encoding : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    // The last number of an entry is its length: ADD A,# is given 1 and SKIP $ is given 1, so that
    // operands meet entries with no room for them. ANY A,# has none.
    loadInstructionLines({"NOP 00", "MOV A,R0 F8 1", "MOV A,# 23 2", "ADD A,# 03 1", "JNZ $ 96 2",
                          "SKIP $ 77 1", "JMP $ 04 2", "CALL $ 14 2", "ANY A,# 55"});
    // The tests call encodeInstruction directly, so the line number shown in the messages is set
    // by hand.
    state.lineCounter = 1;
  }
};

struct Case {
  const char* statement;
  bool result;
  const char* opcode;
  const char* operand;
  // Errors this statement adds, not the running total.
  int errors;
  const char* screen;
};

TEST_F(Encoding, StatementsGiveTheirCellsAndErrorCounts) {
  const Case cases[] = {
      {"NOP", true, "00", "", 0, ""},
      {"NOP X", false, "", "", 1, "Syntax error >>>X    Line 1\n"},
      {"MOV A,R0", true, "F8", "", 0, ""},
      {"MOV A,#3F", true, "23", "3F", 0, ""},
      {"MOV A,#5", true, "23", "05", 0, ""},
      {"MOV A,#", false, "23", "", 0, ""},
      {"MOV A,#G", true, "23", "0G", 1, "Invalid constant Character >>> G    Line 1\n"},
      {"MOV A,#MAXVAL", true, "23", "^!", 0, ""},
      {"ADD A,#5", false, "03", "05", 1, "    Line 1\n"},
      {"JNZ LOOP", true, "96", "^\"", 0, ""},
      {"SKIP ANYTHING", true, "77", "", 0, ""},
      {"JMP START", true, "04", "^#", 0, ""},
      {"JMP", false, "04", "", 0, ""},
      {"L1 CALL SUB", true, "14", "^%", 0, ""},
      {"LBL MOV A,#7", true, "23", "07", 0, ""},
      {"LBL2", false, "", "", 1, "Syntax error >>>        Line 1\n"},
      {"LBL3 NOP X", false, "", "", 1, "Syntax error >>> NOP   X    Line 1\n"},
      {"ANY A,#", true, "55", "", 0, ""},
  };
  int errors = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    capturedScreen.clear();
    FieldList fields{};
    splitFields(c.statement, fields);
    EncodedInstruction code{};
    EXPECT_EQ(c.result, encodeInstruction(fields, classifyStatement(fields), code));
    EXPECT_EQ(c.opcode, textView(code.opcode));
    EXPECT_EQ(c.operand, textView(code.operand));
    errors += c.errors;
    EXPECT_EQ(errors, state.errorCount);
    EXPECT_EQ(c.screen, capturedScreen);
  }
}

TEST_F(Encoding, LabelIsDefinedEvenWhenTheStatementFails) {
  state.locationCounter = 0x10;
  FieldList fields{};
  splitFields("HERE BAD OPERAND", fields);
  EncodedInstruction code{};
  EXPECT_FALSE(encodeInstruction(fields, classifyStatement(fields), code));
  EXPECT_EQ(0x10, state.symbolTable[1].value);
}

TEST_F(Encoding, ImmediateCutRewritesTheFields) {
  FieldList fields{};
  splitFields("LOOP MOV A,#3F", fields);
  EncodedInstruction code{};
  EXPECT_TRUE(encodeInstruction(fields, classifyStatement(fields), code));
  EXPECT_EQ("A,#", textView(fields.field[3]));
  EXPECT_EQ("3F", textView(fields.field[4]));
}

// The operand field is cut at its first "#" wherever it lies, and only there: the
// splitter may leave the bytes after a field in place, so "A,R0 #5 ..." holds a "#" past
// the end of A,R0.
TEST_F(Encoding, ImmediateIsFoundInEveryPartOfTheOperandField) {
  loadInstructionLines({"MOV A,R0 F8 1", "X $ 11"});
  struct Cut {
    const char* statement;
    const char* operandField;
    const char* immediate;
  };
  const Cut cuts[] = {
      {"MOV A,R0 #5 ; and a comment", "A,R0", ""},
      {"X #1", "#", "1"},
      {"X ABCDEFG#12", "ABCDEFG#", "12"},
      {"X ABCDEFGH#12", "ABCDEFGH#", "12"},
      {"X ABCDEFGHIJKLMNO#1#2", "ABCDEFGHIJKLMNO#", "1#2"},
      {"X ABCDEFGHIJKLMNOP#", "ABCDEFGHIJKLMNOP#", ""},
      {"X ABCDEFGHIJKLMNOPQRSTUVW#7", "ABCDEFGHIJKLMNOPQRSTUVW#", "7"},
      {"X ABCDEFGHIJKLMNOPQRSTUVWX#7", "ABCDEFGHIJKLMNOPQRSTUVWX#", "7"},
      {"X ABCDEFGHIJKLMNOPQRSTUVWXYZABC#", "ABCDEFGHIJKLMNOPQRSTUVWXYZABC#", ""},
      {"X ABCDEFGHIJKLMNOPQRSTUVWXYZABCD#", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD", ""},
  };
  for (const Cut& c : cuts) {
    SCOPED_TRACE(c.statement);
    FieldList fields{};
    splitFields(textView(upperCase(c.statement)), fields);
    EncodedInstruction code{};
    encodeInstruction(fields, classifyStatement(fields), code);
    EXPECT_EQ(c.operandField, textView(fields.field[2]));
    EXPECT_EQ(c.immediate, textView(fields.field[3]));
  }
}

TEST_F(Encoding, JmpWithoutAnEntryIsALabel) {
  loadInstructionLines({"NOP 00"});
  FieldList fields{};
  splitFields("JMP NOP", fields);
  EncodedInstruction code{};
  EXPECT_TRUE(encodeInstruction(fields, classifyStatement(fields), code));
  EXPECT_EQ("00", textView(code.opcode));
  EXPECT_TRUE(findSymbol("JMP").found);
  // A label before JMP when the table lacks JMP: the operand is still evaluated.
  splitFields("XYZ JMP TARGET", fields);
  EXPECT_FALSE(encodeInstruction(fields, classifyStatement(fields), code));
  EXPECT_TRUE(findSymbol("TARGET").found);
  EXPECT_EQ("", capturedScreen);
}

}  // namespace
