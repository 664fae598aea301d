// --strict: each trap is one counted error with its own message, and the checks change
// no cell: with and without the option the code image is the same.
#include "statements/strict_checks.h"

#include <string>
#include <vector>

#include "statements/line_assembly.h"
#include "tests/support/state_fixture.h"

namespace {

using StrictChecks = StateTest;

struct Assembled {
  std::string screen;
  std::vector<std::string> cells;
  int32_t errors;
};

// The lines assembled from location `start`, with or without --strict.
Assembled assemble(const std::vector<std::string>& lines, int start, bool strict) {
  state = AssemblerState{};
  capturedScreen.clear();
  loadInstructionLines({"NOP 00", "INC A 17 1", "MOV A,# 23 2", "JNZ $ 96 2", "JMP $ 04 2"});
  state.locationCounter = static_cast<int16_t>(start);
  state.strictSwitch = strict;
  for (const std::string& line : lines) assembleLine(makeText<MAX_LINE>(line));
  Assembled run{capturedScreen, {}, state.errorCount};
  for (int k = start + 1; k <= state.locationCounter; ++k)
    run.cells.emplace_back(textView(state.codeImage[k]));
  return run;
}

TEST_F(StrictChecks, EachTrapIsOneErrorAndNoCellChanges) {
  struct Case {
    std::vector<std::string> lines;
    int start;
    const char* report;  // the screen with --strict; without it the screen is empty
  } cases[] = {
      {{"LOOP NOP", "LOOP NOP"}, 0, "Name defined again: LOOP, first in Line 1    Line 2\n"},
      {{"CONST MAXV 05", "MAXV NOP"}, 0, "Name defined again: MAXV, first in Line 1    Line 2\n"},
      {{"VAL NOP", "CONST VAL 05"}, 0, "Name defined again: VAL, first in Line 1    Line 2\n"},
      {{"JNZ LATE", "CONST LATE 05", "LATE NOP"},
       0,
       "Constant defined after its first use: LATE, used in Line 1    Line 2\n"},
      {{"X NOP"}, 0, "Name too short to be an operand: X    Line 1\n"},
      {{"CONST AB 05"}, 0, "Name too short to be an operand: AB    Line 1\n"},
      {{"LBL INC A X Y Z"},
       0,
       "Text beyond five fields of 30 characters>>> LBL INC A X Y Z    Line 1\n"
       "Field not used>>> X    Line 1\n"},
      {{"CONST TOP 05 06"}, 0, "Field not used>>> 06    Line 1\n"},
      {{"ORG"}, 0, "ORG without an address>>> ORG    Line 1\n"},
      {{"ORG 10"}, 0x10, ""},
      {{"ORG 10"}, 0x12, "ORG address differs from the location 0012 >>> 10    Line 1\n"},
      {{"JNZ 12"}, 0xFE, ""},  // its operand at 00FF: page 0, where the number is the address
      {{"JNZ 12"}, 0xFF, "Jump to a number outside page 0 >>> 12    Line 1\n"},
      {{"JMP 12"}, 0x1FF, ""},  // JMP's target is the address written
      {{"BACK NOP", "JNZ BACK"}, 0x1FF, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.front());
    Assembled plain = assemble(c.lines, c.start, false);
    Assembled strict = assemble(c.lines, c.start, true);
    EXPECT_EQ("", plain.screen);
    EXPECT_EQ(c.report, strict.screen);
    EXPECT_EQ(plain.cells, strict.cells);
    int reports = 0;
    for (char ch : std::string(c.report)) reports += ch == '\n';
    EXPECT_EQ(reports, strict.errors);
  }
}

}  // namespace
