// The process layer: parameters, environment strings, the executable's folder and
// the exit-handler chain.
#include "platform/process.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

// The raw environment block, ended by a null pointer, which the delivered strings are compared
// with.
extern char** environ;

namespace {

// The delivered form of the environment string that starts with `prefix`.
std::string environmentEntry(const std::string& prefix) {
  // Walks the indexes upward until environmentString refuses one. The fallback text has no "=", so
  // a missing variable cannot pass for an expected entry.
  std::string_view text;
  for (std::size_t i = 0; environmentString(i, text); ++i)
    if (text.substr(0, prefix.size()) == prefix) return std::string(text);
  return "(none)";
}

TEST(PlatformProcess, GivesTheParameters) {
  char program[] = "tavir", first[] = "prog", second[] = "-l";
  char* argv[] = {program, first, second, nullptr};
  setProcessArguments(3, argv);
  // Three arguments make two parameters, because argv[0] is not counted.
  EXPECT_EQ(parameterCount(), 2);
  EXPECT_EQ(parameterText(1), "prog");
  EXPECT_EQ(parameterText(2), "-l");
  // Indexes outside 1 to 2 give an empty text, and 0 does not give the program name.
  EXPECT_EQ(parameterText(3), "");
  EXPECT_EQ(parameterText(0), "");
}

TEST(PlatformProcess, DeliversTheEnvironmentInStoredOrder) {
  std::size_t count = 0;
  std::string_view text;
  while (environmentString(count, text)) {
    if (std::strncmp(environ[count], "PATH=", 5) != 0) {
      EXPECT_EQ(text, std::string_view(environ[count]));
    }
    ++count;
  }
  EXPECT_EQ(environ[count], nullptr);
  EXPECT_FALSE(environmentString(count + 5, text));
}

TEST(PlatformProcess, TurnsAPosixSearchPathIntoADosOne) {
  const char* saved = std::getenv("PATH");
  // Copied before the first setenv, which may change the storage that getenv pointed to.
  std::string original = saved ? saved : "";
  struct Case {
    const char* value;
    const char* delivered;
  } cases[] = {
      {"/usr/bin:/bin:.", "PATH=/usr/bin;/bin;."},
      {"C:\\BIN;D:\\TOOLS", "PATH=C:\\BIN;D:\\TOOLS"},  // holds ";": unchanged
      {"a;b:c", "PATH=a;b:c"},
      {"", "PATH="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    setenv("PATH", c.value, 1);
    EXPECT_EQ(environmentEntry("PATH="), c.delivered);
  }
  setenv("PATH", original.c_str(), 1);
  setenv("TAVIR_PATH", "a:b", 1);  // only the one named exactly PATH
  EXPECT_EQ(environmentEntry("TAVIR_PATH="), "TAVIR_PATH=a:b");
  unsetenv("TAVIR_PATH");
}

TEST(PlatformProcess, DeliversEachStringWhole) {
  setenv("TAVIR_LONG", std::string(40000, 'v').c_str(), 1);
  EXPECT_EQ(environmentEntry("TAVIR_LONG="), "TAVIR_LONG=" + std::string(40000, 'v'));
  const char* saved = std::getenv("PATH");
  std::string original = saved ? saved : "";
  setenv("PATH", (std::string(300, 'p') + ":/late").c_str(), 1);
  EXPECT_EQ(environmentEntry("PATH="), "PATH=" + std::string(300, 'p') + ";/late");
  setenv("PATH", original.c_str(), 1);
  unsetenv("TAVIR_LONG");
}

TEST(PlatformProcess, KnowsTheExecutablesFolder) {
  char target[4096] = {};
  // readlink adds no terminator; the zeroed array and the byte held back supply it.
  ASSERT_GT(readlink("/proc/self/exe", target, sizeof target - 1), 0);
  std::string folder(executableFolder());
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_EQ(std::string(target), folder + "tavir_platform_tests");
}

// Handlers take no arguments, so the handler each one replaced is kept here for it to put back.
ExitHandler previousOfFirst = nullptr;
ExitHandler previousOfSecond = nullptr;

void say(const char* text) {
  // Written straight to standard error, where the death test looks, with no buffer that could be
  // lost at exit.
  ssize_t ignored = write(2, text, std::strlen(text));
  (void)ignored;
}

void firstHandler() {
  installExitHandler(previousOfFirst);
  say("first;");
}

void secondHandler() {
  // Putting the previous handler back lets the chain go on to it once this one returns.
  installExitHandler(previousOfSecond);
  say("second;");
}

void stubbornHandler() { say("stubborn;"); }  // leaves itself installed

void endingHandler() {
  installExitHandler(previousOfSecond);
  say("ending;");
  endProcess(9);  // a fatal error inside a handler ends the process from there
}

TEST(PlatformProcessDeathTest, RunsTheHandlerChain) {
  struct Case {
    const char* what;
    ExitHandler first;  // nullptr: only the second is installed
    ExitHandler second;
    int status;
    int exitsWith;
    const char* said;
  };
  const Case cases[] = {
      {"the last installed runs first", firstHandler, secondHandler, 7, 7, "^second;first;$"},
      {"a handler that stays installed runs once", nullptr, stubbornHandler, 0, 0, "^stubborn;$"},
      {"a handler that ends the process again hands on", firstHandler, endingHandler, 3, 9,
       "^ending;first;$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case runs in a child process, so its handlers and exit do not reach the next case. In
    // the third, endingHandler puts firstHandler back and ends with 9, so "first;" still follows
    // and 9 replaces the 3.
    EXPECT_EXIT(
        {
          if (c.first != nullptr) previousOfFirst = installExitHandler(c.first);
          previousOfSecond = installExitHandler(c.second);
          endProcess(c.status);
        },
        ::testing::ExitedWithCode(c.exitsWith), c.said);
  }
}

TEST(PlatformProcess, InstallingGivesThePreviousHandler) {
  ExitHandler outer = installExitHandler(firstHandler);
  EXPECT_EQ(installExitHandler(secondHandler), &firstHandler);
  // Puts the outer handler back, so neither test handler is left to run when the test program
  // exits.
  EXPECT_EQ(installExitHandler(outer), &secondHandler);
}

}  // namespace
