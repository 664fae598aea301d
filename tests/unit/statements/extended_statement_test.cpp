#include "statements/extended_statement.h"

#include <random>
#include <string>

#include "instrset/instruction_set.h"
#include "statements/extended_symbols.h"
#include "statements/placement.h"
#include "base/text_helpers.h"
#include "tests/support/state_fixture.h"

namespace {

class ExtendedStatements : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    loadInstructionLines({"NOP 00", "MOV A,R0 F8 1", "MOV A,# 23 2", "MOV R3,A AB 1",
                          "ADD A,# 03 2", "JZ $ C6 2", "DJNZ R0,# E8 2", "ANL P1,# 99 2",
                          "JMP $ 04 2", "CALL $ 14 2", "RET 83"});
    state.lineCounter = 1;
  }

  // The statement's cells as the first phase leaves them.
  std::string encode(const char* mnemonic, const char* operand, bool& result) {
    FieldText word = makeText<FIELD_LENGTH>(mnemonic);
    // An operand without blanks or quotes is one field, as the line path hands it over.
    std::string_view written = operand;
    bool oneField = written.find_first_of(" '") == std::string_view::npos && written.size() <= 30;
    LineText normal = normalizedOperand(operand);
    FieldList shown{};
    shown.field[2] = makeText<FIELD_LENGTH>(textView(normal));
    const FieldText* whole = oneField ? &shown.field[2] : nullptr;
    EncodedInstruction code{};
    result = encodeExtendedInstruction(word, findMnemonic(word),
                                       oneField ? textView(shown.field[2]) : textView(normal), code,
                                       shown, 2, whole);
    return std::string(textView(code.opcode)) + " " + std::string(textView(code.operand));
  }
};

FieldText name(const char* text) { return makeText<FIELD_LENGTH>(text); }

TEST(ExtendedOperands, BlanksGoWhereTheyJoinNothing) {
  struct Case {
    const char* written;
    const char* read;
  };
  const Case cases[] = {
      {"R3, A", "R3,A"},
      {"a , #tbl + 1", "A,#TBL+1"},
      {"A,#'a'", "A,#'a'"},
      {"A,#' '", "A,#' '"},
      {"A,#''''", "A,#''''"},
      {"A,#5 5", "A,#5 5"},
      {"A,#LOW ( X )", "A,#LOW(X)"},
      {"A,#$ + 2", "A,#$+2"},
      {"\tA,\t@R0 ", "A,@R0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(c.read, textView(normalizedOperand(c.written)));
  }
  // The line path hands an operand of one field without quotes over as the lexer's
  // upper-cased field: the rule gives that very text.
  for (const char* field : {"a,#tbl+1", "@r0", "P1,#0fh", "r0,loop", "a,#$-x_1", "~(1<<3)"}) {
    SCOPED_TRACE(field);
    EXPECT_EQ(textView(upperCase(field)), textView(normalizedOperand(field)));
  }
  EXPECT_EQ(9u, extendedCodeEnd("MOV A,#';' ; comment", 0) - 2);
  EXPECT_EQ(12u, extendedCodeEnd("DB \"a;b\",';';", 0));
  EXPECT_EQ(5u, extendedCodeEnd("DB 1 ", 0));
}

TEST_F(ExtendedStatements, OperandsFormsAndTheirBytes) {
  state.locationCounter = 0x120;
  defineExtendedLabel(name("HERE"), 0x140);
  defineExtendedLabel(name("TBL3"), 0x345);
  defineExtendedConstant(name("BIG"), 0x1234, NameKind::CONSTANT);
  struct Case {
    const char* mnemonic;
    const char* operand;
    bool result;
    const char* cells;
    const char* screen;
  };
  const Case cases[] = {
      {"NOP", "", true, "00 ", ""},
      {"MOV", "R3, A", true, "AB ", ""},
      {"MOV", "A, #HERE + 1", true, "23 41", ""},
      {"MOV", "A,#-1", true, "23 FF", ""},
      {"MOV", "A,#-80h", true, "23 80", ""},
      {"MOV", "A,#0FFh", true, "23 FF", ""},
      {"MOV", "A,#'A'", true, "23 41", ""},
      {"MOV", "A,#100", true, "23 00", "Value does not fit a byte >>> 100    Line 1\n"},
      {"MOV", "A,#-81H", true, "23 7F", "Value does not fit a byte >>> -81H    Line 1\n"},
      {"MOV", "A,#BIG", true, "23 34", "Value does not fit a byte >>> BIG    Line 1\n"},
      {"MOV", "A,#TBL3", true, "23 ^\"", ""},  // a label alone: settled later
      {"MOV", "A,#LOW(TBL3)", true, "23 45", ""},
      {"MOV", "A,#HIGH(TBL3)", true, "23 03", ""},
      {"MOV", "A,#LATER", true, "23 ^$", ""},
      {"MOV", "A,#(1", true, "23 00", "Unbalanced parenthesis >>> (1    Line 1\n"},
      {"ANL", "P1,0Fh", true, "99 0F", ""},  // the only P1, form is immediate
      {"MOV", "A,5", false, " ", "Syntax error >>>A,5    Line 1\n"},
      {"DJNZ", "R0,$", true, "E8 20", ""},
      {"DJNZ", "R0,HERE+1", true, "E8 41", ""},  // one field: read before it is rewritten
      {"DJNZ", "R0,#HERE", true, "E8 ^!", ""},
      {"DJNZ", "R0,TBL3+0", true, "E8 45",
       "Conditional jump at 0120 cannot reach destination    Line 1\n"},
      {"JZ", "$+4", true, "C6 24", ""},
      {"JZ", "2F", true, "C6 2F", "Conditional jump at 0120 cannot reach destination    Line 1\n"},
      {"JMP", "TBL3", true, "04 ^\"", ""},
      {"JMP", "TBL3+1", true, "64 46", ""},
      {"CALL", "TBL3 + 0x100", true, "94 45", ""},
      {"JMP", "1000h", true, "04 00", "Jump target beyond 0FFF >>> 1000H    Line 1\n"},
      {"JMP", "LATER", true, "04 ^$", ""},
      {"JMP", "LATER+1", true, "04 ^ ", ""},
      {"JMP", "", false, "04 ", "Operand missing from expression >>>     Line 1\n"},
      {"MOV", "A,#", false, "23 ", "Operand missing from expression >>> A,#    Line 1\n"},
      {"MOV", "A,R0,", false, " ", "Syntax error >>>A,R0,    Line 1\n"},
      {"RET", "5", false, " ", "Syntax error >>>5    Line 1\n"},
  };
  int errors = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mnemonic) + " " + c.operand);
    capturedScreen.clear();
    bool result = false;
    EXPECT_EQ(c.cells, encode(c.mnemonic, c.operand, result));
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.screen, capturedScreen);
    errors += *c.screen ? 1 : 0;
    EXPECT_EQ(errors, state.errorCount);
  }
}

// Values that wait are settled in the second phase, each reported at its statement:
// constants first, in the order of the source, then the cells.
TEST_F(ExtendedStatements, WaitingValuesSettleAtTheirStatements) {
  state.locationCounter = 0x0FE;
  int mark = waitingMark();
  bool result = false;
  EXPECT_EQ("C6 ^!", encode("JZ", "FAR", result));
  settleStatement(mark, true);
  state.codeImage[0xFF] = makeText<2>("C6");
  state.codeImage[0x100] = WAITING_CELL;
  state.lineCounter = 2;
  state.locationCounter = 0x200;
  EXPECT_EQ("04 ^ ", encode("JMP", "FAR + SIZE", result));
  settleStatement(waitingMark(), true);
  state.codeImage[0x201] = makeText<2>("04");
  state.codeImage[0x202] = WAITING_CELL;
  state.locationCounter = 0x203;
  EXPECT_EQ("23 ^!", encode("MOV", "A,#FAR", result));
  settleStatement(waitingMark(), true);
  state.lineCounter = 3;
  mark = waitingMark();
  encode("MOV", "A,#NOTSTORED", result);
  settleStatement(mark, false);  // refused: its value does not wait
  state.lineCounter = 4;
  defineNamedConstant(name("SIZE"), "END - FAR");
  state.lineCounter = 5;
  defineStatementLabel(name("FAR"), true);  // at 200, moved to 310 by an ORG
  moveLoneLabels(0x310);
  defineExtendedLabel(name("END"), 0x314);
  defineExtendedLabel(name("NOTSTORED"), 0);
  EXPECT_EQ(4, state.extended.waitingCount);
  state.lineCounter = 9;
  EXPECT_TRUE(everyNameDefined());
  resolveWaitingConstants();
  resolveWaitingCells();
  EXPECT_EQ(
      "Conditional jump at 00FE cannot reach destination    Line 1\n"
      "Immediate value from a label in another page, take LOW() >>> FAR    Line 2\n",
      capturedScreen);
  EXPECT_EQ("10", textView(state.codeImage[0x205]));
  EXPECT_EQ(4, extendedSymbol(findExtendedName(name("SIZE"))).value);
  EXPECT_EQ("10", textView(state.codeImage[0x100]));
  EXPECT_EQ("64", textView(state.codeImage[0x201]));
  EXPECT_EQ("14", textView(state.codeImage[0x202]));
  EXPECT_EQ(0x314, longTargetOf(0x201));
  EXPECT_EQ(9, state.lineCounter);
}

TEST_F(ExtendedStatements, ConstantsRadixAndDataItems) {
  defineNamedConstant(name("TEN"), "10");
  setRadix("10");
  defineNamedConstant(name("DEC"), "10");
  defineNamedConstant(name("WIDE"), "65536");
  setRadix("16");
  setRadix("8");
  EXPECT_EQ(16, extendedSymbol(findExtendedName(name("TEN"))).value);
  EXPECT_EQ(10, extendedSymbol(findExtendedName(name("DEC"))).value);
  EXPECT_EQ(
      "Value does not fit 16 bits >>> 65536    Line 1\n"
      "RADIX is 10 or 16 >>> 8    Line 1\n",
      capturedScreen);
  capturedScreen.clear();
  defineExtendedLabel(name("FAR"), 0x345);
  CodeCell cell{};
  EXPECT_TRUE(extendedDataItem("FAR+0", 0, 1, cell));  // a label item: its low byte
  EXPECT_EQ("45", textView(cell));
  EXPECT_TRUE(extendedDataItem("$ + 1", 0x20, 0x22, cell));
  EXPECT_EQ("21", textView(cell));
  EXPECT_FALSE(extendedDataItem("300", 0, 1, cell));
  EXPECT_TRUE(extendedDataItem("later", 0, 5, cell));
  EXPECT_EQ("^%", textView(cell));  // the fifth entry
  EXPECT_EQ("LATER", std::string(state.extended.waitingText, state.extended.waiting[1].textLength));
  EXPECT_EQ("Value does not fit a byte >>> 300    Line 1\n", capturedScreen);
}

// Claiming cells takes a short way for a statement of one or two cells past every
// stored byte: the same claims, from places that ORG moves back over stored code and
// on past it, leave the same cells, flags and reports by either way.
TEST_F(ExtendedStatements, ClaimingCellsTheShortWayKeepsTheRule) {
  auto run = [](bool (*claim)(int), unsigned seed) {
    resetCodePlacement(state.placement);
    state.locationCounter = 0;
    capturedScreen.clear();
    std::mt19937 random(seed);
    std::string outcome;
    for (int step = 0; step < 300; ++step) {
      if (random() % 6 == 0 || state.locationCounter > 120)  // an ORG
        state.locationCounter = static_cast<int16_t>(random() % 100);
      int cells = static_cast<int>(random() % 5);
      bool claimed = claim(cells);
      outcome += claimed ? 'y' : 'n';
      if (claimed) {
        state.locationCounter = static_cast<int16_t>(state.locationCounter + cells);
      } else {
        skipRefusedCells(cells);
      }
    }
    const CodePlacement& placement = state.placement;
    for (int k = 0; k <= 140; ++k) outcome += placement.stored[k] ? '1' : '0';
    outcome += std::to_string(placement.highestStored) + (placement.overlapReported ? "r" : "-") +
               (placement.overlapPending ? "p" : "-") + "\n" + capturedScreen;
    return outcome;
  };
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    std::string shortWay = run(claimPlacedCells, seed);
    EXPECT_EQ(run(claimPlacedCellsPlainly, seed), shortWay);
  }
}

}  // namespace
