// The search path from a real environment, which only a POSIX host lets a test set
// from scratch (clearenv).
#include "instrset/environment.h"

#include <cstdlib>
#include <vector>

#include "tests/support/state_fixture.h"

namespace {

using SearchPath = StateTest;

// The list is the variable named PATH and no other: never LIBRARY_PATH, MANPATH or
// an XPATH before it, nor a value that holds "PATH=". Names are compared as the host
// compares them: exactly on POSIX, in any case on Windows (whose sorted environment
// has HOMEPATH before Path).
TEST_F(SearchPath, OnlyTheVariableNamedPath) {
  struct Case {
    bool nameInAnyCase;
    std::vector<const char*> environment;
    const char* list;
  };
  const Case cases[] = {
      {false,
       {"LIBRARY_PATH=/usr/lib", "LD_LIBRARY_PATH=/l", "MANPATH=/m", "PATH=/bin;/x"},
       "/BIN;/X"},
      {false, {"XPATH=C:\\A", "PATH=B"}, "B"},
      {false, {"HOME=/root", "XPATH=C:\\A"}, ""},
      {false, {"OTHER=PATH=C:\\A"}, ""},
      {false, {"path=/lower", "Path=/mixed", "PATH = c:\\tools"}, "C:\\TOOLS"},
      {false, {"PATH=a\tb"}, "A\tB"},
      {false, {"PATH="}, ""},
      {false, {}, ""},
      {true, {"HOMEPATH=\\Users\\me", "Path=C:\\Bin;d:\\tools"}, "C:\\BIN;D:\\TOOLS"},
      {true, {"CLASSPATH=C:\\JAVA", "XPATH=C:\\A", "path = c:\\tools"}, "C:\\TOOLS"},
      {true, {"PATH=B"}, "B"},
      {true, {"HOMEPATH=\\Users\\me", "TERM=x"}, ""},
      {true, {"OTHER=PATH=C:\\A"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    clearenv();
    for (const char* e : c.environment) putenv(const_cast<char*>(e));
    EXPECT_EQ(c.list, textView(readPathVariableNamed(c.nameInAnyCase)));
  }
  clearenv();
}

}  // namespace
