// What the process layer shares between hosts: the parameters, the exit-handler
// chain and the end of the process. The environment and the program's folder are
// the host's (platform/<host>/process.cpp).
#include <cstdlib>

#include "platform/common/ending_signals.h"
#include "platform/console.h"
#include "platform/process.h"

namespace {

int argumentCount = 0;
char** arguments = nullptr;

ExitHandler currentHandler = nullptr;
ExitHandler lastHandlerRun = nullptr;

}  // namespace

void setProcessArguments(int argc, char** argv) {
  argumentCount = argc;
  arguments = argv;
  failWritesPastFileSizeLimit();
}

int parameterCount() { return argumentCount > 1 ? argumentCount - 1 : 0; }

std::string_view parameterText(int index) {
  if (index < 1 || index >= argumentCount || arguments[index] == nullptr) return {};
  return arguments[index];
}

ExitHandler installExitHandler(ExitHandler handler) {
  ExitHandler previous = currentHandler;
  currentHandler = handler;
  return previous;
}

[[noreturn]] void endProcess(int status) {
  // Each handler normally installs the one before it; one that leaves itself in
  // place (or ends the process again from inside) is not run a second time.
  while (currentHandler != nullptr && currentHandler != lastHandlerRun) {
    lastHandlerRun = currentHandler;
    lastHandlerRun();
  }
  screenFlush();
  // exit runs what the console put in place at the start (on a terminal, the restore
  // of its mode) and, in test builds, the count of file operations.
  std::exit(status);
}
