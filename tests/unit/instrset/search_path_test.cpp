// The search path from a real environment, which only a POSIX host lets a test set
// from scratch (clearenv).
#include "instrset/environment.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/state_fixture.h"

namespace {

using SearchPath = StateTest;

// The folders of the list as the search tries them (upper-cased, without blanks),
// separated by ";".
std::string folders(std::string_view list) {
  std::string all;
  std::string_view folder;
  while (takePathFolder(list, folder)) {
    FileName candidate{};
    if (!all.empty()) all += ";";
    if (pathCandidate(folder, "INSTR.SET", candidate)) {
      all +=
          textView(candidate).substr(0, candidate.length - std::string_view("\\INSTR.SET").size());
    }
  }
  return all;
}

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
    EXPECT_EQ(c.list, folders(readPathVariableNamed(c.nameInAnyCase)));
  }
  clearenv();
}

// A search path of any length is read whole: the folder after a long one is tried.
TEST_F(SearchPath, ALongPathIsReadWhole) {
  std::string variable = "PATH=";
  for (int i = 0; i < 40; ++i) variable += "/no/such/folder/" + std::to_string(i) + ";";
  variable += "/late";
  clearenv();
  putenv(variable.data());
  std::string list = folders(readPathVariable());
  clearenv();
  EXPECT_EQ(list.substr(list.size() - 6), ";/LATE");
}

// A folder whose candidate would not fit in a file name is passed over, never cut
// into the name of another file.
TEST_F(SearchPath, AFolderTooLongForAName) {
  std::string longest(MAX_FILE_NAME - 10, 'a');
  const std::pair<std::string, std::string> cases[] = {
      {longest, std::string(MAX_FILE_NAME - 10, 'A') + "\\INSTR.SET"},
      {longest + "\\", std::string(MAX_FILE_NAME - 10, 'A') + "\\INSTR.SET"},
      {longest + "b", "(none)"},
      {" c:\\my tools ", "C:\\MYTOOLS\\INSTR.SET"},
  };
  for (const auto& [folder, expected] : cases) {
    SCOPED_TRACE(folder);
    FileName candidate{};
    bool fits = pathCandidate(folder, "INSTR.SET", candidate);
    EXPECT_EQ(expected, fits ? std::string(textView(candidate)) : "(none)");
  }
}

}  // namespace
