// The console on a POSIX host: the screen is standard output, the keyboard a
// terminal on standard input (when there is one) in raw mode.
#include "platform/console.h"
#include "platform/common/ending_signals.h"
#include "platform/common/screen.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int ENTER = 13;

// Whether standard output is a terminal, asked once.
int screenIsTerminal = -1;

bool keyboardIsTerminal = false;
struct termios savedMode;
struct termios rawMode;

// What the stop and the going on read in their handlers. "Wanted": the run keeps its
// mode (or colours) whenever it holds the terminal, until its end gives them back for
// good; "taken": the terminal has them from this run, not given back since.
static_assert(std::atomic<bool>::is_always_lock_free, "the handlers read these flags");
std::atomic<bool> rawModeWanted{false};
std::atomic<bool> rawModeTaken{false};
std::atomic<bool> coloursWanted{false};
std::atomic<bool> coloursTaken{false};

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

// The stop and the going on wait while the main code changes what they read.
sigset_t holdStops() {
  sigset_t stops, before;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTSTP);
  sigaddset(&stops, SIGCONT);
  sigprocmask(SIG_BLOCK, &stops, &before);
  return before;
}

void releaseStops(const sigset_t& before) { sigprocmask(SIG_SETMASK, &before, nullptr); }

// While another job of the terminal's session is in the foreground, its mode and
// screen are its own. A terminal that is not the process's controlling terminal has
// no jobs (tcgetpgrp fails): the run holds it. Async-signal-safe.
bool holdsTerminal(int terminal) {
  pid_t owner = tcgetpgrp(terminal);
  return owner < 0 || owner == getpgrp();
}

// At the end of a run the terminal gets its own colours back, after the last text;
// a SIGCONT after it takes nothing again.
void resetColoursAtExit() {
  sigset_t before = holdStops();
  if (coloursTaken) screenWrite(COLOURS_RESET);
  coloursWanted = false;
  coloursTaken = false;
  releaseStops(before);
}

// At the end the terminal gets its mode back for good. A run that still holds the
// mode in the background (after a SIGSTOP, which it cannot catch) is stopped by the
// change (SIGTTOU) until it is in the foreground again, as any program is.
void restoreTerminal() {
  sigset_t before = holdStops();
  if (rawModeTaken) tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
  rawModeWanted = false;
  rawModeTaken = false;
  releaseStops(before);
}

// Before a signal ends or stops the process, the terminal gets its mode and colours
// back, if the run holds it (async-signal-safe calls only: tcgetpgrp, getpgrp,
// tcsetattr and write). The handlers hold SIGTTOU, so that the change is not stopped.
void restoreAtSignal() {
  if (rawModeTaken && holdsTerminal(STDIN_FILENO)) tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
  rawModeTaken = false;
  if (coloursTaken && holdsTerminal(STDOUT_FILENO))
    hostScreenWrite(COLOURS_RESET, sizeof COLOURS_RESET - 1);
  coloursTaken = false;
}

// When the process goes on after a stop, its mode and colours again; in the
// background it leaves the terminal to the shell, and takes it when brought to the
// foreground, which continues it once more.
void resumeAtContinue() {
  if (rawModeWanted && holdsTerminal(STDIN_FILENO)) {
    tcsetattr(STDIN_FILENO, TCSANOW, &rawMode);
    rawModeTaken = true;
  }
  if (coloursWanted && holdsTerminal(STDOUT_FILENO)) {
    hostScreenWrite(GREY_ON_BLACK, sizeof GREY_ON_BLACK - 1);
    coloursTaken = true;
  }
}

void enterRawMode() {
  if (tcgetattr(STDIN_FILENO, &savedMode) != 0) return;
  rawMode = savedMode;
  rawMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  rawMode.c_iflag &= ~static_cast<tcflag_t>(ICRNL);  // Enter reads as 13
  rawMode.c_cc[VMIN] = 0;
  rawMode.c_cc[VTIME] = 0;
  std::atexit(restoreTerminal);
  catchEndingSignals(restoreAtSignal);
  catchStopSignals(restoreAtSignal, resumeAtContinue);
  sigset_t before = holdStops();
  rawModeWanted = true;  // after the modes are whole: a SIGCONT uses them
  rawModeTaken = true;   // before the change: a signal that ends the run undoes it
  tcsetattr(STDIN_FILENO, TCSANOW, &rawMode);
  releaseStops(before);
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
    sigset_t before = holdStops();
    screenWrite(GREY_ON_BLACK);
    coloursWanted = true;
    coloursTaken = true;
    releaseStops(before);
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
