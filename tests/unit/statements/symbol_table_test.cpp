#include "statements/symbol_table.h"

#include <string>

#include "tests/support/state_fixture.h"

namespace {

using SymbolTable = StateTest;

TEST_F(SymbolTable, ForwardReferenceKeepsItsNumberWhenDefined) {
  EXPECT_FALSE(findSymbol("LOOP").found);
  defineSymbol("LOOP", SymbolMode::REFERENCE);
  EXPECT_EQ(UNRESOLVED, state.symbolTable[1].value);
  state.locationCounter = 0x42;
  defineSymbol("LOOP", SymbolMode::DEFINE);
  state.locationCounter = 0x50;
  defineSymbol("LOOP", SymbolMode::DEFINE);  // a second definition moves it silently
  EXPECT_EQ(1, state.symbolCount);
  EXPECT_EQ(0x50, state.symbolTable[1].value);
  EXPECT_EQ("^!", textView(findSymbol("LOOP").reference));
  EXPECT_EQ("", capturedScreen);
}

TEST_F(SymbolTable, ConstantsAreAppendedAndTheFirstOneWins) {
  addConstant("MAX", 0x10);
  addConstant("MAX", 0x20);
  defineSymbol("MAX", SymbolMode::REFERENCE);
  EXPECT_EQ(2, state.symbolCount);
  EXPECT_EQ(-0x10, state.symbolTable[1].value);
  EXPECT_EQ("^!", textView(findSymbol("MAX").reference));
  state.locationCounter = 7;
  defineSymbol("MAX", SymbolMode::DEFINE);  // every entry of the name becomes the label
  EXPECT_EQ(7, state.symbolTable[1].value);
  EXPECT_EQ(7, state.symbolTable[2].value);
}

TEST_F(SymbolTable, NamesAreComparedOnTheirFirstThirtyCharacters) {
  std::string longName(40, 'N');
  defineSymbol(longName, SymbolMode::DEFINE);
  EXPECT_TRUE(findSymbol(longName.substr(0, 30) + "XYZ").found);
  EXPECT_EQ(30, state.symbolTable[1].name.length);
}

TEST_F(SymbolTable, FullTableRefusesNewNamesWithTheirMessages) {
  for (int i = 1; i <= MAX_SYMBOLS; ++i) defineSymbol("SYM" + std::to_string(i), SymbolMode::DEFINE);
  state.lineCounter = 3;
  defineSymbol("NEWREF", SymbolMode::REFERENCE);
  defineSymbol("NEWLABEL", SymbolMode::DEFINE);
  addConstant("NEWCONST", 5);
  EXPECT_EQ(
      "Too many labels, Label table is full    Line 3\n"
      "Too many labels, label table is full    Line 3\n"
      "Too many labels, label table is full    Line 3\n",
      capturedScreen);
  EXPECT_EQ(MAX_SYMBOLS, state.symbolCount);
  EXPECT_EQ(3, state.errorCount);
  state.locationCounter = 9;
  defineSymbol("SYM100", SymbolMode::DEFINE);  // names already present still work
  EXPECT_EQ(9, state.symbolTable[100].value);
  CodeCell reference = findSymbol("SYM100").reference;
  EXPECT_EQ(132, charCode(reference.bytes[1]));
  EXPECT_EQ(100, referencedSymbol(reference));
}

}  // namespace
