#include "statements/symbol_table.h"

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/state_fixture.h"

namespace {

using SymbolTable = StateTest;

TEST_F(SymbolTable, ForwardReferenceKeepsItsNumberWhenDefined) {
  EXPECT_FALSE(findSymbol("LOOP").found);
  defineSymbol("LOOP", SymbolMode::REFERENCE);
  EXPECT_EQ(UNRESOLVED, state.symbolTable[1].value);
  state.locationCounter = 0x42;
  // Fills in the entry made by the reference instead of adding one, so cells already holding ^!
  // stay valid.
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
  // Finds the first MAX and adds nothing: the count stays 2 and the reference is ^!, entry 1.
  defineSymbol("MAX", SymbolMode::REFERENCE);
  EXPECT_EQ(2, state.symbolCount);
  EXPECT_EQ(-0x10, state.symbolTable[1].value);
  EXPECT_EQ("^!", textView(findSymbol("MAX").reference));
  state.locationCounter = 7;
  defineSymbol("MAX", SymbolMode::DEFINE);  // every entry of the name becomes the label
  EXPECT_EQ(7, state.symbolTable[1].value);
  EXPECT_EQ(7, state.symbolTable[2].value);
}

// A constant of 0 stores the value of a label at location 0; the entry still tells
// the two apart, until a label definition takes the name.
TEST_F(SymbolTable, ConstantOfZeroIsAConstantUntilDefinedAsALabel) {
  defineSymbol("START", SymbolMode::DEFINE);
  addConstant("ZERO", 0);
  EXPECT_FALSE(isConstant(state.symbolTable[1]));
  EXPECT_TRUE(isConstant(state.symbolTable[2]));
  EXPECT_EQ(0, constantValue(state.symbolTable[2]));
  defineSymbol("ZERO", SymbolMode::DEFINE);
  EXPECT_FALSE(isConstant(state.symbolTable[2]));
}

TEST_F(SymbolTable, NamesAreComparedOnTheirFirstThirtyCharacters) {
  std::string longName(40, 'N');
  defineSymbol(longName, SymbolMode::DEFINE);
  EXPECT_TRUE(findSymbol(longName.substr(0, 30) + "XYZ").found);
  EXPECT_EQ(30, state.symbolTable[1].name.length);
}

// Names of 30 characters, each group alike but for one eight-byte word (the last
// holds bytes 24 to 29), with whatever a field holds past its length: a lookup tells
// them apart, also from those not in the table, whatever slots they share.
std::string alikeName(int word, int variant) {
  std::string name(30, 'N');
  // Each bit of variant picks one letter: variant 1 gives BAAAAA. In word 3 the six letters end at
  // byte 29, the last of the name.
  for (int bit = 0; bit < 6; ++bit) name[8 * word + bit] = (variant >> bit & 1) ? 'B' : 'A';
  return name;
}

TEST_F(SymbolTable, AlikeNamesAreToldApart) {
  std::vector<std::string> names = {"ABCDEFGH", "ABCDEFGHI", "ABCDEFGHJ"};
  for (int word = 1; word <= 3; ++word) {
    for (int variant = 0; variant < 32; ++variant) names.push_back(alikeName(word, variant));
  }
  // The 3 + 3*32 = 99 names must all fit, or the index checks below would fail for lack of room.
  ASSERT_LE(names.size(), static_cast<std::size_t>(MAX_SYMBOLS));
  for (const std::string& name : names) defineSymbol(name, SymbolMode::DEFINE);
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    FieldText field;
    // Filled before setText, so that the name is written over the N bytes and not the other way
    // round.
    std::memset(field.bytes, 'N', sizeof field.bytes);  // what lies past the name
    setText(field, names[i]);
    EXPECT_EQ(static_cast<int>(i) + 1, findSymbol(names[i]).index);
    EXPECT_EQ(static_cast<int>(i) + 1, findSymbol(field).index);
  }
  for (int word = 1; word <= 3; ++word) {
    // Variants from 32 up have B as sixth letter, where the stored ones have A, so none of them
    // may be found.
    for (int variant = 32; variant < 64; ++variant) {
      EXPECT_FALSE(findSymbol(alikeName(word, variant)).found) << alikeName(word, variant);
    }
  }
  EXPECT_FALSE(findSymbol("ABCDEFG").found);
  EXPECT_FALSE(findSymbol("ABCDEFGHK").found);
}

TEST_F(SymbolTable, FullTableRefusesNewNamesWithTheirMessages) {
  for (int i = 1; i <= MAX_SYMBOLS; ++i)
    defineSymbol("SYM" + std::to_string(i), SymbolMode::DEFINE);
  state.lineCounter = 3;
  defineSymbol("NEWREF", SymbolMode::REFERENCE);
  defineSymbol("NEWLABEL", SymbolMode::DEFINE);
  addConstant("NEWCONST", 5);
  // The first message, from the reference, has a capital Label; the two from definitions do not.
  // Each refusal counts as one error.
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
  // 100 + 32 is 132, beyond a signed char, so the byte is compared through charCode.
  EXPECT_EQ(132, charCode(reference.bytes[1]));
  EXPECT_EQ(100, referencedSymbol(reference));
}

}  // namespace
