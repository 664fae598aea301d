// The console layer. Each test runs in a child process, since the console's
// standard input and output are the process's own.
#include "platform/console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/process.h"

namespace {

std::string readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void redirect(int fd, const char* name, int flags) {
  int opened = open(name, flags, 0666);
  if (opened < 0 || dup2(opened, fd) < 0) _exit(90);
  close(opened);
}

// A screen that takes no byte, like a full disk: a file of the test's own whose size
// the child may not grow (the write fails with EFBIG instead of raising SIGXFSZ).
void redirectToAFullScreen(int fd, const char* name) {
  redirect(fd, name, O_WRONLY | O_TRUNC);
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(93);
  limit.rlim_cur = 0;
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(94);
}

// Lets the child write its own files again.
void liftSizeLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(93);
  limit.rlim_cur = limit.rlim_max;
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(94);
}

std::string temporaryFile() {
  char name[] = "/tmp/tavir-screen-XXXXXX";
  int fd = mkstemp(name);
  if (fd >= 0) close(fd);
  return name;
}

TEST(PlatformConsoleDeathTest, WithoutATerminalWritesOnlyTheText) {
  char name[] = "/tmp/tavir-screen-XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EXIT(
      {
        redirect(STDOUT_FILENO, name, O_WRONLY | O_TRUNC);
        redirect(STDIN_FILENO, "/dev/null", O_RDONLY);
        setUpConsole();
        clearScreen();
        screenWrite("AB");
        screenLineEnd();
        screenWrite("C");
        if (keyWaiting()) _exit(91);  // no terminal: never a key
        if (readKey() != 13) _exit(92);
        screenWrite(std::string(40000, 'x'));  // more than the screen buffer
        screenLineEnd();
        endProcess(4);
      },
      ::testing::ExitedWithCode(4), "");
  EXPECT_EQ(readFile(name), "AB\nC" + std::string(40000, 'x') + "\n");
  unlink(name);
}

TEST(PlatformConsoleDeathTest, AScreenThatCannotBeWrittenGives101) {
  std::string screen = temporaryFile();
  EXPECT_EXIT(
      {
        redirectToAFullScreen(STDOUT_FILENO, screen.c_str());
        screenWrite("text");
        _exit(screenFlush() == 101 && screenLineEnd() == 0 && screenFlush() == 101 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  unlink(screen.c_str());
}

enum class Screen { WHOLE, FULL };

// Runs `write` in a child whose screen takes every byte (the result is what reached
// it) or none (the result is what `write` gave).
template <typename Write>
std::string inChild(Screen screen, Write write) {
  std::string name = temporaryFile();
  std::string full = temporaryFile();
  EXPECT_EXIT(
      {
        if (screen == Screen::FULL) {
          redirectToAFullScreen(STDOUT_FILENO, full.c_str());
          std::string result = write();
          liftSizeLimit();
          std::ofstream(name, std::ios::binary) << result;
        } else {
          redirect(STDOUT_FILENO, name.c_str(), O_WRONLY | O_TRUNC);
          write();
          screenFlush();
        }
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  std::string got = readFile(name);
  unlink(name.c_str());
  unlink(full.c_str());
  return got;
}

// A whole line written at once gives the bytes of its text and line end written
// apart, and meets the buffer's end (a failing flush) at the same line.
TEST(PlatformConsoleDeathTest, AWholeLineIsItsTextAndALineEnd) {
  const std::size_t lengths[] = {0, 1, 126, 127, 128, 300, 16382, 16383, 16384, 20000};
  for (std::size_t length : lengths) {
    SCOPED_TRACE(length);
    std::string text(length, 'y');
    auto whole = [&] {
      std::string codes;
      for (int i = 0; i < 300; ++i) codes += std::to_string(screenWriteLine(text)) + " ";
      return codes;
    };
    auto apart = [&] {
      std::string codes;
      for (int i = 0; i < 300; ++i) {
        int code = screenWrite(text);
        codes += std::to_string(code != 0 ? code : screenLineEnd()) + " ";
      }
      return codes;
    };
    std::string lines;
    for (int i = 0; i < 300; ++i) lines += text + "\n";
    EXPECT_EQ(lines, inChild(Screen::WHOLE, whole));
    EXPECT_EQ(inChild(Screen::FULL, apart), inChild(Screen::FULL, whole));
  }
}

// A pseudo-terminal as the keyboard: its mode while the console is set up and
// after every way out.
class PlatformConsoleTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    slaveName = ptsname(master);
    slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    ASSERT_EQ(tcgetattr(slave, &original), 0);
  }

  void TearDown() override {
    close(slave);
    close(master);
  }

  void expectModeRestored() {
    struct termios now;
    ASSERT_EQ(tcgetattr(slave, &now), 0);
    EXPECT_EQ(now.c_lflag, original.c_lflag);
    EXPECT_EQ(now.c_iflag, original.c_iflag);
    EXPECT_EQ(now.c_cc[VMIN], original.c_cc[VMIN]);
  }

  // In the child: the terminal becomes standard input and the console is set up;
  // the child checks the raw mode and reads the keys that it types itself.
  void setUpKeyboard() {
    if (dup2(slave, STDIN_FILENO) < 0) _exit(80);
    setUpConsole();
    struct termios raw;
    tcgetattr(STDIN_FILENO, &raw);
    if (raw.c_lflag & (ICANON | ECHO)) _exit(81);
    if (raw.c_iflag & ICRNL) _exit(82);
    if (!(raw.c_lflag & ISIG)) _exit(83);
    if (keyWaiting()) _exit(84);
    if (write(master, "y\r", 2) != 2) _exit(85);
    usleep(50000);  // let the terminal pass the keys on
    if (!keyWaiting() || !keyWaiting()) _exit(86);
    if (readKey() != 'y') _exit(87);
    if (readKey() != 13) _exit(88);  // Enter arrives as 13
    if (keyWaiting()) _exit(89);
  }

  int master = -1;
  int slave = -1;
  std::string slaveName;
  struct termios original;
};

TEST_F(PlatformConsoleTerminal, RawWhileRunningRestoredByEndProcess) {
  EXPECT_EXIT(
      {
        setUpKeyboard();
        endProcess(0);
      },
      ::testing::ExitedWithCode(0), "");
  expectModeRestored();
}

TEST_F(PlatformConsoleTerminal, RestoredWhenMainReturns) {
  EXPECT_EXIT(
      {
        setUpKeyboard();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  expectModeRestored();
}

TEST_F(PlatformConsoleTerminal, RestoredOnSignals) {
  for (int signalNumber : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signalNumber);
    EXPECT_EXIT(
        {
          setUpKeyboard();
          raise(signalNumber);
          _exit(70);
        },
        ::testing::KilledBySignal(signalNumber), "");
    expectModeRestored();
  }
}

// A SIGCONT after the end has given the terminal back (here from the last handler
// that the end runs, which is put in place first) takes nothing again: the terminal,
// the controlling terminal of the child's own session, keeps its mode and colours.
TEST_F(PlatformConsoleTerminal, AContinueAfterTheEndTakesNothingAgain) {
  EXPECT_EXIT(
      {
        if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) _exit(60);
        if (dup2(slave, STDIN_FILENO) < 0 || dup2(slave, STDOUT_FILENO) < 0) _exit(61);
        setenv("TERM", "xterm", 1);
        unsetenv("NO_COLOR");
        std::atexit([] { raise(SIGCONT); });
        setUpConsole();
        screenWrite("text");
        screenLineEnd();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  expectModeRestored();
  std::string screen;
  char bytes[4096];
  pollfd request = {master, POLLIN, 0};
  while (poll(&request, 1, 0) == 1 && (request.revents & POLLIN) != 0) {
    ssize_t n = read(master, bytes, sizeof bytes);
    if (n <= 0) break;
    screen.append(bytes, static_cast<std::size_t>(n));
  }
  ASSERT_NE(screen.rfind("text"), std::string::npos) << screen;
  EXPECT_EQ(screen.substr(screen.rfind("text")), "text\r\n\x1b[0m");
}

}  // namespace
