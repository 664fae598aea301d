// What a signal removes: the outputs created as plain files and not declared kept,
// and nothing that has taken their names since. removeMarkedFiles is what the
// handler calls.
#include "platform/common/ending_signals.h"
#include "platform/process.h"
#include "tests/unit/platform/files_fixture.h"

namespace {

struct AfterCreate {
  const char* what;
  std::function<void()> change;  // what happens to OUT.LST before the signal
  std::vector<std::string> left;
};

}  // namespace

TEST_F(PlatformFiles, ASignalRemovesOnlyTheRunsOwnUnfinishedOutputs) {
  const AfterCreate cases[] = {
      {"still being written", [] {}, {}},
      {"declared kept", [] { keepOnSignal("OUT.LST"); }, {"OUT.LST"}},
      {"replaced by another file",
       [] {
         writeFile("OTHER", "theirs");
         fs::rename("OTHER", "OUT.LST");
       },
       {"OUT.LST"}},
  };
  for (const AfterCreate& c : cases) {
    SCOPED_TRACE(c.what);
    removeMarkedFiles();  // what earlier tests left marked
    TextOutputFile file{};
    ASSERT_EQ(createTextOutput(file, "OUT.LST"), 0);
    ASSERT_EQ(writeText(file, "mine"), 0);
    ASSERT_EQ(closeTextOutput(file), 0);
    c.change();
    removeMarkedFiles();
    EXPECT_EQ(entries(), c.left);
    for (const std::string& name : entries()) fs::remove(name);
  }
}
