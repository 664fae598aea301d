#include "base/checked_files.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/state_fixture.h"
#include "tests/support/temporary_folder.h"

namespace {

using CheckedFiles = StateTest;

// An output cut short by a fatal error is removed; but when the error listing was given
// the same file, the file is the error listing's, and its reports stay.
TEST_F(CheckedFiles, AnUnfinishedOutputSharingTheErrorListingsFileIsKept) {
  struct Case {
    const char* errorListing;  // in the same folder as the object file "x.lst", created first
    bool errorSwitch;
    bool kept;
  };
  const Case cases[] = {{"x.lst", true, true},
                        {"X.LST", true, true},
                        {"sub/../x.lst", true, true},
                        {"other.lst", true, false},
                        {"x.lst", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.errorListing);
    std::string folder = makeTemporaryFolder("tavir-unfinished-");
    ASSERT_FALSE(folder.empty());
    std::filesystem::create_directory(folder + "/sub");
    std::string object = folder + "/x.lst";
    state = AssemblerState{};
    state.errorSwitch = c.errorSwitch;
    state.errorFileName = makeText<MAX_FILE_NAME>(folder + "/" + c.errorListing);
    state.objectFileName = makeText<MAX_FILE_NAME>(object);
    if (c.errorSwitch) {
      ASSERT_EQ(createTextOutput(state.errorFile, textView(state.errorFileName)), 0);
      markReport(textView(state.errorFileName));
      ASSERT_EQ(writeTextLine(state.errorFile, "Syntax error >>> FOO"), 0);
    }
    ASSERT_EQ(createTextOutput(state.objectFile, object), 0);
    outputStarted(OBJECT_FILE);
    ASSERT_EQ(writeText(state.objectFile, ":10000000"), 0);
    removeUnfinishedOutputs();
    EXPECT_EQ(closeTextOutput(state.errorFile), 0);
    bool objectLeft = false;  // as x.lst or as X.LST, whichever was created first
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::string name = entry.path().filename().string();
      objectLeft = objectLeft || name == "x.lst" || name == "X.LST";
    }
    EXPECT_EQ(c.kept, objectLeft);
    std::filesystem::remove_all(folder);
  }
}

}  // namespace
