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
    const char* errorListing;  // in the same folder as the object file "x.lst"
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
    std::ofstream(object) << "Syntax error >>> FOO\r\n:10000000";
    state = AssemblerState{};
    state.errorSwitch = c.errorSwitch;
    state.errorFileName = makeText<MAX_FILE_NAME>(folder + "/" + c.errorListing);
    state.objectFileName = makeText<MAX_FILE_NAME>(object);
    outputStarted(OBJECT_FILE);
    removeUnfinishedOutputs();
    EXPECT_EQ(c.kept, std::filesystem::exists(object));
    std::filesystem::remove_all(folder);
  }
}

}  // namespace
