// The end by a signal on a POSIX host: one handler for every signal that ends the
// run. It makes async-signal-safe calls only (tcgetpgrp, tcsetattr and write through
// the console's restore, lstat, unlink, sigaction, raise), on what was prepared before;
// the table of outputs changes only while the signals are held. Beside it the stop
// (Ctrl-Z) and the going on after it, which give the terminal back and take it again.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/common/ending_signals.h"

namespace {

constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

void (*restoreConsoleAtSignal)() = nullptr;

sigset_t makeEndingSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signalNumber : ENDING_SIGNALS) sigaddset(&set, signalNumber);
  return set;
}

const sigset_t endingSignalSet = makeEndingSignalSet();
bool caught = false;

// What every handler holds while it runs: the other handlers, so that none undoes
// another's change of the terminal halfway, and SIGTTOU, so that the console's change
// of the terminal (made only while the run is in the foreground) does not stop the
// process inside the handler when another job takes the terminal in between.
sigset_t makeHandlerMask() {
  sigset_t set = endingSignalSet;
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  sigaddset(&set, SIGTTOU);
  return set;
}

const sigset_t handlerMask = makeHandlerMask();

// The run's unfinished files first (a write to a terminal held by Ctrl-S would wait),
// then the terminal, then the signal's usual action, which ends the process with the
// signal's own status once the handler returns.
void endBySignal(int signalNumber) {
  removeMarkedFiles();
  if (restoreConsoleAtSignal != nullptr) restoreConsoleAtSignal();
  struct sigaction usual;
  std::memset(&usual, 0, sizeof usual);
  usual.sa_handler = SIG_DFL;
  sigemptyset(&usual.sa_mask);
  sigaction(signalNumber, &usual, nullptr);
  raise(signalNumber);
}

}  // namespace

void catchEndingSignals(void (*restoreConsole)()) {
  if (restoreConsole != nullptr) restoreConsoleAtSignal = restoreConsole;
  if (caught) return;
  caught = true;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = endBySignal;
  action.sa_mask = handlerMask;
  for (int signalNumber : ENDING_SIGNALS) {
    struct sigaction before;
    // A signal ignored from the start (nohup, a background job) stays ignored.
    if (sigaction(signalNumber, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signalNumber, &action, nullptr);
  }
}

namespace {

void (*restoreConsoleAtStop)() = nullptr;
void (*resumeConsoleAtContinue)() = nullptr;
struct sigaction stopAction;

// Ctrl-Z: the terminal gets its mode and colours back, and the process stops as the
// signal's usual action stops it; when it goes on, this handler is put back. The
// console takes the terminal again here as well, for a process group that the
// system does not stop (an orphaned one), and at the SIGCONT of a stop.
void stopBySignal(int) {
  int savedErrno = errno;
  restoreConsoleAtStop();
  struct sigaction usual;
  std::memset(&usual, 0, sizeof usual);
  usual.sa_handler = SIG_DFL;
  sigemptyset(&usual.sa_mask);
  sigaction(SIGTSTP, &usual, nullptr);
  raise(SIGTSTP);  // held while the handler runs: it stops the process at the unblock
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  sigaction(SIGTSTP, &stopAction, nullptr);
  resumeConsoleAtContinue();
  errno = savedErrno;
}

// SIGCONT, after any stop (Ctrl-Z, SIGSTOP): the console takes the terminal again.
void continueAfterStop(int) {
  int savedErrno = errno;
  resumeConsoleAtContinue();
  errno = savedErrno;
}

}  // namespace

void catchStopSignals(void (*restoreConsole)(), void (*resumeConsole)()) {
  if (restoreConsoleAtStop != nullptr) return;
  struct sigaction before;
  // Ignored from the start (a shell without job control): Ctrl-Z does nothing.
  if (sigaction(SIGTSTP, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) return;
  restoreConsoleAtStop = restoreConsole;
  resumeConsoleAtContinue = resumeConsole;
  // The run goes on after these two: a call that they interrupt (the open of a FIFO
  // that waits for its reader) is made again, not failed.
  struct sigaction going;
  std::memset(&going, 0, sizeof going);
  going.sa_handler = continueAfterStop;
  going.sa_mask = handlerMask;
  going.sa_flags = SA_RESTART;
  sigaction(SIGCONT, &going, nullptr);
  std::memset(&stopAction, 0, sizeof stopAction);
  stopAction.sa_handler = stopBySignal;
  stopAction.sa_mask = handlerMask;
  stopAction.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &stopAction, nullptr);
}

// Ignored, a write past the limit fails with EFBIG, which the run reports as a full
// disk's and ends on its own road (what it could not write whole is removed); the
// usual action would kill the process with its outputs cut short, and dump core.
void failWritesPastFileSizeLimit() { signal(SIGXFSZ, SIG_IGN); }

void holdEndingSignals() { sigprocmask(SIG_BLOCK, &endingSignalSet, nullptr); }

// A signal that came while they were held is handled here.
void releaseEndingSignals() { sigprocmask(SIG_UNBLOCK, &endingSignalSet, nullptr); }

bool hostNoEntry(const char* path) {
  struct stat info;
  return lstat(path, &info) != 0 && errno == ENOENT;
}

bool hostPlainFileIdentity(const char* path, FileIdentity& identity) {
  struct stat info;
  if (lstat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  identity = FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
  return true;
}

void hostRemoveIfStill(const char* path, const FileIdentity& identity) {
  FileIdentity now{};
  if (hostPlainFileIdentity(path, now) && now.volume == identity.volume &&
      now.file == identity.file)
    unlink(path);
}
