// The console on a POSIX host: the screen is standard output, the keyboard a
// terminal on standard input (when there is one) in raw mode.
#include "platform/console.h"
#include "platform/result_codes.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int ENTER = 13;
constexpr std::size_t SCREEN_BUFFER_SIZE = 16 * 1024;

char screenBuffer[SCREEN_BUFFER_SIZE];
std::size_t screenFilled = 0;

// Whether standard output is a terminal, asked once.
int screenIsTerminal = -1;

bool keyboardIsTerminal = false;
bool terminalModeSaved = false;
struct termios savedMode;

bool exitHookInstalled = false;
bool keyPending = false;
unsigned char pendingKey = 0;

bool screenTerminal() {
  if (screenIsTerminal < 0) screenIsTerminal = isatty(STDOUT_FILENO) ? 1 : 0;
  return screenIsTerminal == 1;
}

void restoreTerminal() {
  if (terminalModeSaved) tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
}

// The mode comes back before the signal ends the process with its usual action.
void restoreAndReraise(int signalNumber) {
  restoreTerminal();
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

void restoreAtExit() {
  screenFlush();
  restoreTerminal();
}

void installExitHook() {
  if (exitHookInstalled) return;
  exitHookInstalled = true;
  std::atexit(restoreAtExit);
}

void enterRawMode() {
  if (tcgetattr(STDIN_FILENO, &savedMode) != 0) return;
  terminalModeSaved = true;
  const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
  for (int signalNumber : signals) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = restoreAndReraise;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
  }
  struct termios raw = savedMode;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL);  // Enter reads as 13
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

bool writeScreenBytes(const char* bytes, std::size_t count) {
  while (count > 0) {
    ssize_t n = write(STDOUT_FILENO, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

// Waits up to `timeout` milliseconds (-1: for ever) for one byte from the keyboard;
// 1 for a byte, 0 for none yet, -1 when the keyboard has gone away.
int takeKeyboardByte(int timeout, unsigned char& key) {
  for (;;) {
    struct pollfd request = {STDIN_FILENO, POLLIN, 0};
    int ready = poll(&request, 1, timeout);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return -1;
    if (ready == 0) return 0;
    if ((request.revents & POLLIN) == 0) return -1;  // hang-up or error
    ssize_t n = read(STDIN_FILENO, &key, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n == 1) return 1;
    if (n < 0 && errno == EAGAIN) {
      if (timeout == 0) return 0;
      continue;
    }
    return -1;  // end of input or a read error
  }
}

}  // namespace

void setUpConsole() {
  installExitHook();
  if (screenTerminal()) screenWrite("\x1b[0m\x1b[37;40m");
  keyboardIsTerminal = isatty(STDIN_FILENO) == 1;
  if (keyboardIsTerminal) enterRawMode();
}

void clearScreen() {
  if (screenTerminal()) screenWrite("\x1b[2J\x1b[H");
}

namespace {

[[gnu::noinline]] int screenWriteSlowly(std::string_view text) {
  installExitHook();
  int code = 0;
  while (!text.empty()) {
    std::size_t room = SCREEN_BUFFER_SIZE - screenFilled;
    std::size_t part = text.size() < room ? text.size() : room;
    std::memcpy(screenBuffer + screenFilled, text.data(), part);
    screenFilled += part;
    text.remove_prefix(part);
    if (screenFilled == SCREEN_BUFFER_SIZE && screenFlush() != 0) code = WRITE_ERROR;
  }
  return code;
}

}  // namespace

// A text that leaves room in the buffer is only copied; one that fills it takes the
// loop, which flushes at the same byte as ever.
int screenWrite(std::string_view text) {
  if (!exitHookInstalled || text.size() >= SCREEN_BUFFER_SIZE - screenFilled)
    return screenWriteSlowly(text);
  std::memcpy(screenBuffer + screenFilled, text.data(), text.size());
  screenFilled += text.size();
  return 0;
}

int screenLineEnd() {
  if (screenWrite("\n") != 0) return WRITE_ERROR;
  // A person watching a terminal sees each line as it is finished.
  return screenTerminal() ? screenFlush() : 0;
}

int screenFlush() {
  std::size_t count = screenFilled;
  screenFilled = 0;  // a screen that cannot be written loses the text
  return writeScreenBytes(screenBuffer, count) ? 0 : WRITE_ERROR;
}

bool keyWaiting() {
  if (keyPending) return true;
  if (!keyboardIsTerminal) return false;
  if (takeKeyboardByte(0, pendingKey) != 1) return false;
  keyPending = true;
  return true;
}

int readKey() {
  screenFlush();
  if (keyPending) {
    keyPending = false;
    return pendingKey;
  }
  if (!keyboardIsTerminal) return ENTER;
  unsigned char key;
  return takeKeyboardByte(-1, key) == 1 ? key : ENTER;
}
