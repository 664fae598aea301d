#include "base/diagnostics.h"

#include "tests/support/state_fixture.h"

namespace {

using Diagnostics = StateTest;

TEST_F(Diagnostics, FileErrorTexts) {
  struct Case {
    int code;
    const char* text;
  };
  const Case cases[] = {{0, "No error."},          {2, "File not found"},
                        {5, "File access denied"}, {101, "Disk write error."},
                        {150, "Disk is write-protected"}, {162, "Hardware failure"},
                        {200, "Unknown error:   200"},     {7, "Unknown error:     7"},
                        {123456, "Unknown error: 123456"}, {-1, "Unknown error:    -1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(c.text, textView(fileErrorText(c.code)));
  }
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
