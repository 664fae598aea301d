/*
 * Assembles a CONST statement into a real listing file and reads the bytes back to check the
 * layout of the line, above all the column of the statement number.
 */
#include "statements/line_assembly.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/state_fixture.h"
#include "tests/support/temporary_folder.h"

namespace {

using LineAssembly = StateTest;

// The listing line of one CONST statement numbered `line`.
std::string listedConstant(int32_t line) {
  std::string folder = makeTemporaryFolder("tavir-listing-");
  std::string name = folder + "/PROG.WRK";
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
  EXPECT_EQ(createTextOutput(state.listingFile, name), 0);
  state.listingFileOpen = true;
  // One less than wanted, because assembleLine advances the counter before the number is listed.
  state.lineCounter = line - 1;
  assembleLine(makeText<MAX_LINE>("CONST K 05"));
  // Closed before reading, so that the whole line is in the file.
  EXPECT_EQ(closeTextOutput(state.listingFile), 0);
  // Binary mode keeps the \r\n that the test compares.
  std::ifstream in(name, std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(in), {});
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return text;
}

// The number is right-aligned in four columns, and a longer one is never cut.
TEST_F(LineAssembly, StatementNumbersFillFourColumnsOrMore) {
  struct Case {
    int32_t line;
    const char* shown;
  } cases[] = {{1, "   1"},   {9, "   9"},    {10, "  10"},   {99, "  99"},     {100, " 100"},
               {999, " 999"}, {1000, "1000"}, {9999, "9999"}, {10000, "10000"}, {123456, "123456"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The 32 blanks follow the number whatever its width, so 10000 shifts the rest one column
    // right.
    EXPECT_EQ(c.shown + std::string(32, ' ') + "CONST       K      05\r\n", listedConstant(c.line));
  }
}

}  // namespace
