#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "output/object_file.h"
#include "output/work_file.h"
#include "statements/line_assembly.h"
#include "statements/symbol_table.h"
#include "tests/support/state_fixture.h"
#include "tests/support/temporary_folder.h"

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

// The work file written from the listing of `lines`, the first numbered `firstNumber`.
std::string workFileOf(std::initializer_list<const char*> lines, int32_t firstNumber) {
  std::string folder = makeTemporaryFolder("tavir-work-");
  setText(state.listingFileName, folder + "/PROG.TMP");
  setText(state.workFileName, folder + "/PROG.WRK");
  EXPECT_EQ(createTextOutput(state.listingFile, textView(state.listingFileName)), 0);
  state.listingFileOpen = true;
  state.lineCounter = firstNumber - 1;
  for (const char* line : lines) assembleLine(makeText<MAX_LINE>(line));
  writeWorkFile();
  std::ifstream in(folder + "/PROG.WRK", std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(in), {});
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return text;
}

// A data statement's lines show references only in their byte columns, two on the
// first line and four on each further one, wherever a wide line number puts them;
// the text as written after them stays, "^" and all. Every other line has its
// references replaced up to its first ";".
TEST_F(Outputs, WorkFileReplacesDataReferencesOnlyInTheByteColumns) {
  loadInstructionLines({"NOP 00", "JMP $ 04 2", "DB DATA"});
  std::string work =
      workFileOf({"        NOP", "HERE    NOP", "        DB      HERE,\"^!\",HERE,HERE,HERE ; ^!",
                  "        JMP     HERE ; ^!", "; ^!"},
                 9999);
  EXPECT_EQ(
      "9999       0000  00                 NOP                \r\n"
      "10000       0001  00                HERE     NOP        \r\n"
      "10001       0002  015E                DB HERE,\"^!\",HERE,HERE,HERE ; ^!\r\n"
      "           0004  21010101\r\n"
      "10002       0008  0401               JMP    HERE         ; ^!\r\n"
      "                        ; ^!\r\n",
      work);
}

}  // namespace
