#include "statements/data_statement.h"
#include "statements/statement.h"

#include <string>

#include "statements/line_assembly.h"
#include "statements/symbol_table.h"
#include "tests/support/state_fixture.h"

namespace {

class DataStatement : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    loadInstructionLines({"NOP 00", "MOV A,# 23 2", "DB DATA"});
    addConstant("MAX", 0x10);
  }
};

// The cells stored so far, one after the other.
std::string storedCells() {
  std::string cells;
  for (int k = 1; k <= state.locationCounter; ++k) cells += textView(state.codeImage[k]);
  return cells;
}

// The bytes of the items: case, blanks and ";" kept in a text, the rest upper-cased
// and evaluated as immediate data is.
TEST_F(DataStatement, ItemsGiveOneByteEachAndTextsOneForEachCharacter) {
  struct Case {
    const char* line;
    std::string cells;
  } cases[] = {
      {"DB 3F", "3F"},
      {"DB 7,0A,ff", "070AFF"},
      {"  db  1 ,  2\t,3  ; blanks around the commas", "010203"},
      {"DB MAX,MAX-1,max+2,-1,FF-MAX", "100F12FFEF"},
      {"DB \"Ab; c\"", "41623B2063"},
      {"DB \"say \"\"hi\"\"\",0", "736179202268692200"},
      {"DB \"\"\"\"", "22"},
      {"DB \"\"", ""},
      {"DB \"\xE9\"", "E9"},
      {"DB \"a\" , \"b\"  ,0D", "61620D"},
      {"DB LOOP", "^\"" /* LOOP becomes entry 2, unresolved */},
      {"DB 01+1+1+1+1+1+1+1+1+1+1+1+1+1+1",
       "0F"},  // a sum of 30 characters, all an expression holds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    state.locationCounter = 0;
    assembleLine(makeText<MAX_LINE>(c.line));
    EXPECT_EQ(c.cells, storedCells());
    EXPECT_EQ(0, state.errorCount) << capturedScreen;
    for (int k = 1; k <= state.locationCounter; ++k) EXPECT_TRUE(state.data.cell[k]);
  }
}

// Each bad item is reported with the line; the statement then stores nothing and the
// location stays.
TEST_F(DataStatement, BadItemsAreReportedAndStoreNothing) {
  struct Case {
    const char* line;
    const char* screen;
  } cases[] = {
      {"DB \"open ; text", "Data text without closing quote >>> \"open ; text    Line 1\n"},
      {"DB 01,,02", "Empty data item    Line 1\n"},
      {"DB 01, ", "Empty data item    Line 1\n"},
      {"DB ,01", "Empty data item    Line 1\n"},
      {"DB 0G", "Data item is not a byte >>> 0G    Line 1\n"},
      {"DB 100", "Data item is not a byte >>> 100    Line 1\n"},
      {"DB 1 2", "Data item is not a byte >>> 1 2    Line 1\n"},
      {"DB 5+", "Data item is not a byte >>> 5+    Line 1\n"},
      {"DB --3", "Data item is not a byte >>> --3    Line 1\n"},
      {"DB \"A\"B,1", "Data item is not a byte >>> \"A\"B    Line 1\n"},
      {"DB 1,$,'A'",
       "Data item is not a byte >>> $    Line 1\n"
       "Data item is not a byte >>> 'A'    Line 1\n"},
      {"DB", "Data statement without items    Line 1\n"},
      {"DB ; none", "Data statement without items    Line 1\n"},
      {"DB FF+1", "Hex Overflow in expression    Line 1\n"},
      {"DB 01+1+1+1+1+1+1+1+1+1+1+1+1+1+01",
       "Data item is not a byte >>> 01+1+1+1+1+1+1+1+1+1+1+1+1+1+01    Line 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    capturedScreen.clear();
    state.lineCounter = 0;
    state.errorCount = 0;
    assembleLine(makeText<MAX_LINE>(c.line));
    EXPECT_EQ(c.screen, capturedScreen);
    EXPECT_EQ(0, state.locationCounter);
  }
}

// A label on a data line is defined at its first byte, also when the statement
// fails; a first field that is a mnemonic makes an instruction line.
TEST_F(DataStatement, LabelsAndMnemonics) {
  assembleLine(makeText<MAX_LINE>("NOP"));
  assembleLine(makeText<MAX_LINE>("TABLE DB 1,2"));
  assembleLine(makeText<MAX_LINE>("EMPTY DB"));
  assembleLine(makeText<MAX_LINE>("NOP DB"));  // NOP with the operand DB
  EXPECT_EQ(1, state.symbolTable[findSymbol("TABLE").index].value);
  EXPECT_EQ(3, state.symbolTable[findSymbol("EMPTY").index].value);
  EXPECT_EQ("000102", storedCells());
  EXPECT_FALSE(state.data.cell[1]);
  EXPECT_NE(std::string::npos, capturedScreen.find("Syntax error"));
}

// Data that would run past the code image is not stored, and said once.
TEST_F(DataStatement, NothingIsStoredPastTheCodeImage) {
  state.locationCounter = CODE_IMAGE_SIZE - 2;
  assembleLine(makeText<MAX_LINE>("DB 1,2,3"));
  assembleLine(makeText<MAX_LINE>("DB 1,2,3"));
  EXPECT_EQ(CODE_IMAGE_SIZE - 2, state.locationCounter);
  EXPECT_EQ("Program too large for code image    Line 1\n", capturedScreen);
  assembleLine(makeText<MAX_LINE>("DB 1,2"));
  EXPECT_EQ(CODE_IMAGE_SIZE, state.locationCounter);
}

// Without a data entry in the set, DB is what it was: an unknown word.
TEST_F(DataStatement, ASetWithoutADataEntryDeclaresNone) {
  loadInstructionLines({"NOP 00", "DB 3F", "DB X DATA"});
  FieldList fields{};
  fields.field[1] = makeText<FIELD_LENGTH>("DB");
  EXPECT_FALSE(classifyStatement(fields).kind == StatementKind::DATA);
  loadInstructionLines({"NOP 00", "DEFB DATA", "DB DATA", "DB DATA"});
  EXPECT_TRUE(isDataMnemonic(makeText<FIELD_LENGTH>("DEFB")));
  EXPECT_TRUE(classifyStatement(fields).kind == StatementKind::DATA);
  fields.field[1] = makeText<FIELD_LENGTH>("L");
  fields.field[2] = makeText<FIELD_LENGTH>("DEFB");
  EXPECT_TRUE(classifyStatement(fields).kind == StatementKind::DATA);
  fields.field[1] = makeText<FIELD_LENGTH>("NOP");
  EXPECT_FALSE(classifyStatement(fields).kind == StatementKind::DATA);
}

}  // namespace
