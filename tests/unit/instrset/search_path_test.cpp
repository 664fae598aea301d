// The search path from a real environment, which only a POSIX host lets a test set
// from scratch (clearenv).
#include "instrset/environment.h"

#include <cstdlib>
#include <vector>

#include "tests/support/state_fixture.h"

namespace {

using SearchPath = StateTest;

TEST_F(SearchPath, IsTheFirstStringHoldingPathEquals) {
  struct Case {
    std::vector<const char*> environment;
    const char* list;
  };
  const Case cases[] = {
      {{"HOME=/root", "path = c:\\tools", "PATH=D:\\"}, "C:\\TOOLS"},
      {{"XPATH=C:\\A", "PATH=B"}, "=C:\\A"},
      {{"HOME=/root", "XPATH=C:\\A"}, "XC:\\A"},
      {{"HOME=/root", "TERM=x"}, ""},
      {{"PATH=a\tb"}, "A\tB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    clearenv();
    for (const char* e : c.environment) putenv(const_cast<char*>(e));
    EXPECT_EQ(c.list, textView(readPathVariable()));
  }
  clearenv();
}

// The rule of a Windows host, whose sorted environment has HOMEPATH before Path.
TEST_F(SearchPath, ByNameIsTheVariableNamedPathInAnyCase) {
  struct Case {
    std::vector<const char*> environment;
    const char* list;
  };
  const Case cases[] = {
      {{"HOMEPATH=\\Users\\me", "Path=C:\\Bin;d:\\tools"}, "C:\\BIN;D:\\TOOLS"},
      {{"CLASSPATH=C:\\JAVA", "XPATH=C:\\A", "path = c:\\tools"}, "C:\\TOOLS"},
      {{"PATH=B"}, "B"},
      {{"HOMEPATH=\\Users\\me", "TERM=x"}, ""},
      {{"OTHER=PATH=C:\\A"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    clearenv();
    for (const char* e : c.environment) putenv(const_cast<char*>(e));
    EXPECT_EQ(c.list, textView(readPathVariableByName()));
  }
  clearenv();
}

}  // namespace
