#include "base/diagnostics.h"

#include <string>

#include "platform/result_codes.h"
#include "tests/support/state_fixture.h"

namespace {

using Diagnostics = StateTest;

TEST_F(Diagnostics, FileErrorTexts) {
  struct Case {
    int code;
    const char* text;
  };
  const Case cases[] = {{0, "No error."},
                        {2, "File not found"},
                        {5, "File access denied"},
                        {101, "Disk write error."},
                        {150, "Disk is write-protected"},
                        {162, "Hardware failure"},
                        {200, "Unknown error:   200"},
                        {7, "Unknown error:     7"},
                        {123456, "Unknown error: 123456"},
                        {-1, "Unknown error:    -1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(c.text, textView(fileErrorText(c.code)));
  }
}

// The platform's list of the numbers that name a DOS error is the table's.
TEST_F(Diagnostics, TheNumbersThatNameADosErrorAreTheTablesOwn) {
  for (int code = -10; code <= 300; ++code) {
    SCOPED_TRACE(code);
    bool unknown = textView(fileErrorText(code)).substr(0, 14) == "Unknown error:";
    EXPECT_EQ(namesDosError(code), !unknown);
  }
  EXPECT_FALSE(namesDosError(UNKNOWN_HOST_ERROR));
}

TEST_F(Diagnostics, ReportsCarryTheLineAndShowTabsAsTwoBlanks) {
  state.lineCounter = 57;
  reportError("Too many labels, label table is full");
  reportError("A\tB");
  state.lineCounter = 0;
  reportError("no line");
  finishErrorReport();
  EXPECT_EQ(
      "Too many labels, label table is full    Line 57\n"
      "A  B    Line 57\n"
      "no line\n"
      "\n",
      capturedScreen);
  EXPECT_EQ(4, state.errorCount);
}

// Texts are copied in words with an overlapping last word: a tab at every place of
// every length up to past two blocks, in the message and in the detail.
TEST_F(Diagnostics, TabsAreExpandedWhereverTheyStand) {
  auto expanded = [](const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\t' ? std::string("  ") : std::string(1, c);
    return out;
  };
  std::string expected;
  for (std::size_t length = 0; length <= 40; ++length) {
    for (std::size_t tab = 0; tab <= length; ++tab) {  // tab == length: none
      std::string text;
      for (std::size_t i = 0; i < length; ++i)
        text += static_cast<char>(i == tab ? '\t' : 'a' + i % 26);
      reportError(text);
      reportError("M\t", text);
      expected += expanded(text) + "\n" + "M  " + expanded(text) + "\n";
    }
  }
  EXPECT_EQ(expected, capturedScreen);
}

// The line reference is kept from one report to the next and counted on by one.
TEST_F(Diagnostics, EachReportNamesItsOwnLine) {
  const int32_t lines[] = {1,   1,    2, 9, 10,    11,         99,         100, 100, 7, 8,
                           999, 1000, 0, 1, 12345, 2147483647, 2147483647, 19,  20,  5};
  std::string expected;
  for (int32_t line : lines) {
    state.lineCounter = line;
    reportError("E");
    expected += line == 0 ? "E\n" : "E    Line " + std::to_string(line) + "\n";
  }
  EXPECT_EQ(expected, capturedScreen);
}

TEST_F(Diagnostics, FileErrorsAreShownButNotCounted) {
  EXPECT_TRUE(reportFileError(0));
  EXPECT_FALSE(reportFileError(3));
  EXPECT_EQ("File Error: Path not found\n", capturedScreen);
  EXPECT_EQ(0, state.errorCount);
}

TEST_F(Diagnostics, AFailedFileOperationEndsTheRunWithItsCode) {
  EXPECT_EXIT(checkFileOperation(101), testing::ExitedWithCode(101), "");
}

}  // namespace

namespace {

// With --gnu-errors every report goes to standard error too, at the place of the
// statement it concerns: the line being assembled, or in the second phase the cell
// being written; the screen stays as without the option.
TEST_F(Diagnostics, ReportsOnStandardErrorNameTheirPlace) {
  struct Case {
    bool option;
    SourcePlace current;
    int reportCell;  // 0: the first phase
    const char* standardError;
  } cases[] = {
      {false, {7, 0}, 0, ""},
      {true, {7, 0}, 0, "PROG.ASM:7: error: Bad  thing\n"},
      {true, {3, 1}, 0, "HW.INC:3: error: Bad  thing\n"},
      {true, {0, 0}, 0, "tavir: error: Bad  thing\n"},
      {true, {3, MAX_PLACE_FILES}, 0, "tavir: error: Bad  thing\n"},  // no file kept
      {true, {0, 0}, 6, "HW.INC:12: error: Bad  thing\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.standardError);
    state = AssemblerState{};
    capturedScreen.clear();
    state.gnuErrorsSwitch = c.option;
    state.lineCounter = 4;
    setText(state.places.fileNames[0], "PROG.ASM");
    setText(state.places.fileNames[1], "HW.INC");
    state.places.fileCount = 2;
    state.places.cell[6] = SourcePlace{12, 1};
    state.places.current = c.current;
    state.places.reportCell = static_cast<int16_t>(c.reportCell);
    testing::internal::CaptureStderr();
    reportError("Bad\t", "thing");
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ("Bad  thing    Line 4\n", capturedScreen);
    EXPECT_EQ(c.standardError, errors);
  }
}

}  // namespace
