// The end by a signal on a POSIX host: one handler for every signal that ends the
// run. It makes async-signal-safe calls only (tcsetattr and write through the
// console's restore, lstat, unlink, sigaction, raise), on what was prepared before;
// the table of outputs changes only while the signals are held.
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
  // While the handler runs, the other ending signals wait.
  action.sa_mask = endingSignalSet;
  for (int signalNumber : ENDING_SIGNALS) {
    struct sigaction before;
    // A signal ignored from the start (nohup, a background job) stays ignored.
    if (sigaction(signalNumber, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signalNumber, &action, nullptr);
  }
}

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
