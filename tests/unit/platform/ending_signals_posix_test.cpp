// What a signal leaves of links, on a POSIX host: a link that takes an output's name,
// and an output named by a link (written through, or refused), stay, and so does the
// link's target.
#include <unistd.h>

#include "platform/common/ending_signals.h"
#include "tests/unit/platform/files_fixture.h"

TEST_F(PlatformFiles, ASignalLeavesALinkThatTookAnOutputsName) {
  removeMarkedFiles();
  TextOutputFile file{};
  ASSERT_EQ(createTextOutput(file, "OUT.LST"), 0);
  ASSERT_EQ(closeTextOutput(file), 0);
  writeFile("TARGET", "theirs");
  ASSERT_EQ(unlink("OUT.LST"), 0);
  ASSERT_EQ(symlink("TARGET", "OUT.LST"), 0);
  removeMarkedFiles();
  EXPECT_EQ(entries(), (std::vector<std::string>{"OUT.LST", "TARGET"}));
}

TEST_F(PlatformFiles, ASignalLeavesAnOutputThatIsALink) {
  removeMarkedFiles();
  writeFile("TARGET", "theirs");
  ASSERT_EQ(symlink("TARGET", "OUT.LST"), 0);
  TextOutputFile file{};
  if (createTextOutput(file, "OUT.LST") == 0) {
    ASSERT_EQ(writeText(file, "through"), 0);
    ASSERT_EQ(closeTextOutput(file), 0);
  }
  removeMarkedFiles();
  EXPECT_EQ(entries(), (std::vector<std::string>{"OUT.LST", "TARGET"}));
}
