// The search path from a real environment, which only a POSIX host lets a test set
// from scratch (clearenv).
#include "instrset/environment.h"

#include <cstdlib>
#include <vector>

#include "tests/support/state_fixture.h"

namespace {

using SearchPath = StateTest;

// Both rules on the same kind of table: the DOS rule (the first string that holds
// "PATH=" anywhere) and the rule of a Windows host, whose sorted environment has
// HOMEPATH before Path (the variable named PATH in any case).
TEST_F(SearchPath, EachRuleTakesItsString) {
  using Rule = FixedText<255> (*)();
  struct Case {
    Rule rule;
    std::vector<const char*> environment;
    const char* list;
  };
  const Case cases[] = {
      {readPathVariable, {"HOME=/root", "path = c:\\tools", "PATH=D:\\"}, "C:\\TOOLS"},
      {readPathVariable, {"XPATH=C:\\A", "PATH=B"}, "=C:\\A"},
      {readPathVariable, {"HOME=/root", "XPATH=C:\\A"}, "XC:\\A"},
      {readPathVariable, {"HOME=/root", "TERM=x"}, ""},
      {readPathVariable, {"PATH=a\tb"}, "A\tB"},
      {readPathVariableByName, {"HOMEPATH=\\Users\\me", "Path=C:\\Bin;d:\\tools"},
       "C:\\BIN;D:\\TOOLS"},
      {readPathVariableByName, {"CLASSPATH=C:\\JAVA", "XPATH=C:\\A", "path = c:\\tools"},
       "C:\\TOOLS"},
      {readPathVariableByName, {"PATH=B"}, "B"},
      {readPathVariableByName, {"HOMEPATH=\\Users\\me", "TERM=x"}, ""},
      {readPathVariableByName, {"OTHER=PATH=C:\\A"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    clearenv();
    for (const char* e : c.environment) putenv(const_cast<char*>(e));
    EXPECT_EQ(c.list, textView(c.rule()));
  }
  clearenv();
}

}  // namespace
