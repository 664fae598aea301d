#include <string>

#include "output/object_file.h"
#include "output/work_file.h"
#include "statements/symbol_table.h"
#include "tests/support/state_fixture.h"

namespace {

using Outputs = StateTest;

void defineAt(const char* name, int location) {
  state.locationCounter = static_cast<int16_t>(location);
  defineSymbol(name, SymbolMode::DEFINE);
}

TEST_F(Outputs, JumpOpcodesTakeTheTargetsPageBits) {
  defineAt("P1", 0x1A3);
  defineAt("P3", 0x345);
  defineAt("HIGH", 0x8A5);  // bit 11 comes from the bank flip-flop
  struct Case {
    const char* opcode;
    int symbol;
    const char* patched;
    const char* low;
  };
  const Case cases[] = {
      {"04", 1, "24", "A3"}, {"14", 2, "74", "45"}, {"04", 3, "04", "A5"}, {"14", 3, "14", "A5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.patched);
    CodeCell opcode = makeText<2>(c.opcode);
    CodeCell next = makeText<2>(std::string{'^', static_cast<char>(32 + c.symbol)});
    patchJumpOpcode(opcode, next);
    EXPECT_EQ(c.patched, textView(opcode));
    EXPECT_EQ(c.low, textView(next));
  }
  CodeCell opcode = makeText<2>("04");
  CodeCell number = makeText<2>("12");
  patchJumpOpcode(opcode, number);  // a numeric target keeps the opcode
  EXPECT_EQ("04", textView(opcode));
}

TEST_F(Outputs, WorkFileReplacesReferencesBeforeTheFirstSemicolon) {
  for (int i = 1; i <= 62; ++i) {
    std::string name = "SYM";
    name += std::to_string(i);
    defineAt(name.c_str(), 0x100 + i);
  }
  struct Case {
    std::string line;
    std::string result;
  };
  const Case cases[] = {
      {"  96^!  JNZ  ; ^! stays", "  9601  JNZ  ; ^! stays"},
      {"  04^; ; comment ^!", "  041B ; comment ^!"},  // symbol 27 is "^;"
      {"  04^^ rest", "  043E rest"},                  // symbol 62 is "^^", replaced once
      {"  04^\x7F rest", "  04^\x7F rest"},            // names no symbol
      {"text ending in ^", "text ending in ^"},
      {"^", "^"},
      {"no reference", "no reference"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    LineText line = makeText<MAX_LINE>(c.line);
    replaceReferences(line);
    EXPECT_EQ(c.result, textView(line));
  }
}

// A data statement's lines show references only in their byte columns: two on the
// first line, four on each further one, "^;" among them; the text as written after
// them stays, "^" and all.
TEST_F(Outputs, WorkFileReplacesDataReferencesInTheByteColumns) {
  for (int i = 1; i <= 30; ++i) {
    std::string name = "SYM";
    name += std::to_string(i);
    defineAt(name.c_str(), 0x200 + i);
  }
  const char* cells[] = {"^!", "41", "^;", "^\"", "^!", "0D"};  // locations 0 to 5
  for (int k = 0; k < 6; ++k) {
    state.codeImage[k + 1] = makeText<2>(cells[k]);
    state.data.cell[k + 1] = true;
  }
  state.locationCounter = 6;
  state.data.stored = true;
  struct Case {
    std::string line;
    std::string result;
  };
  const Case cases[] = {
      {"   7       0000  ^!41             DB SYM1,\"A^!\" ; ^!",
       "   7       0000  0141             DB SYM1,\"A^!\" ; ^!"},
      {"           0002  ^;^\"^!0D",
       "           0002  1B0201"
       "0D"},
      {"  12       0004  ^!0D       L  DB ^!", "  12       0004  010D       L  DB ^!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    LineText line = makeText<MAX_LINE>(c.line);
    replaceReferences(line);
    EXPECT_EQ(c.result, textView(line));
  }
}

}  // namespace
