// The console on a POSIX host: the screen is standard output, the keyboard a
// terminal on standard input (when there is one) in raw mode.
#include "platform/console.h"
#include "platform/common/ending_signals.h"
#include "platform/common/screen.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int ENTER = 13;

// Whether standard output is a terminal, asked once.
int screenIsTerminal = -1;

bool keyboardIsTerminal = false;
bool terminalModeSaved = false;
struct termios savedMode;
struct termios rawMode;

bool keyPending = false;
unsigned char pendingKey = 0;

bool screenTerminal() {
  if (screenIsTerminal < 0) screenIsTerminal = isatty(STDOUT_FILENO) ? 1 : 0;
  return screenIsTerminal == 1;
}

// A terminal that takes escape sequences: not TERM=dumb, which shows them as text.
bool screenTakesEscapes() {
  const char* term = std::getenv("TERM");
  return screenTerminal() && (term == nullptr || std::strcmp(term, "dumb") != 0);
}

constexpr char GREY_ON_BLACK[] = "\x1b[0m\x1b[37;40m";
constexpr char COLOURS_RESET[] = "\x1b[0m";
bool coloursSet = false;

// At the end of a run the terminal gets its own colours back, after the last text.
void resetColoursAtExit() { screenWrite(COLOURS_RESET); }

void restoreTerminal() {
  if (terminalModeSaved) tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
}

// Before a signal ends or stops the process, the terminal gets its mode and colours
// back (async-signal-safe calls only: tcsetattr and write).
void restoreAtSignal() {
  restoreTerminal();
  if (coloursSet) hostScreenWrite(COLOURS_RESET, sizeof COLOURS_RESET - 1);
}

bool inForeground(int terminal) { return tcgetpgrp(terminal) == getpgrp(); }

// When the process goes on after a stop, its mode and colours again; in the
// background it leaves the terminal to the shell, and takes it when brought to the
// foreground, which continues it once more.
void resumeAtContinue() {
  if (terminalModeSaved && inForeground(STDIN_FILENO)) tcsetattr(STDIN_FILENO, TCSANOW, &rawMode);
  if (coloursSet && inForeground(STDOUT_FILENO))
    hostScreenWrite(GREY_ON_BLACK, sizeof GREY_ON_BLACK - 1);
}

void enterRawMode() {
  if (tcgetattr(STDIN_FILENO, &savedMode) != 0) return;
  rawMode = savedMode;  // whole before a SIGCONT may use it
  rawMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  rawMode.c_iflag &= ~static_cast<tcflag_t>(ICRNL);  // Enter reads as 13
  rawMode.c_cc[VMIN] = 0;
  rawMode.c_cc[VTIME] = 0;
  terminalModeSaved = true;
  std::atexit(restoreTerminal);
  catchEndingSignals(restoreAtSignal);
  catchStopSignals(restoreAtSignal, resumeAtContinue);
  tcsetattr(STDIN_FILENO, TCSANOW, &rawMode);
}

}  // namespace

// ---- What the shared screen buffer asks of the host --------------------------------

bool hostScreenWrite(const char* bytes, std::size_t count) {
  while (count > 0) {
    ssize_t n = write(STDOUT_FILENO, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

bool hostScreenIsInteractive() { return screenTerminal(); }

std::string_view hostScreenLineEnd() { return "\n"; }

namespace {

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

// Grey on black on a terminal that takes colours, reset when the process ends (the
// reset is buffered after the last text: atexit runs it before the screen's flush).
void setUpConsole() {
  flushScreenAtExit();
  if (screenTakesEscapes() && !coloursRefused()) {
    screenWrite(GREY_ON_BLACK);
    coloursSet = true;
    std::atexit(resetColoursAtExit);
    catchEndingSignals(restoreAtSignal);
    catchStopSignals(restoreAtSignal, resumeAtContinue);
  }
  keyboardIsTerminal = isatty(STDIN_FILENO) == 1;
  keyboardAttached = keyboardIsTerminal;
  if (keyboardIsTerminal) enterRawMode();
}

void clearScreen() {
  if (screenTakesEscapes()) screenWrite("\x1b[2J\x1b[H");
}

bool keyboardAttached = true;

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
