// The process on a POSIX host: parameters, environment, exit handlers and the end.
#include "platform/process.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/console.h"

extern char** environ;

namespace {

constexpr std::size_t MAX_ENVIRONMENT_STRING = 255;

int argumentCount = 0;
char** arguments = nullptr;

char environmentText[MAX_ENVIRONMENT_STRING + 1];

char folderText[4096];
bool folderKnown = false;

ExitHandler currentHandler = nullptr;
ExitHandler lastHandlerRun = nullptr;

// A POSIX search path ("a:b") becomes a DOS one ("a;b"); one that already holds
// ";" is left alone.
void convertSearchPath(char* text, std::size_t length) {
  if (length < 5 || std::memcmp(text, "PATH=", 5) != 0) return;
  if (std::memchr(text + 5, ';', length - 5) != nullptr) return;
  for (std::size_t i = 5; i < length; ++i)
    if (text[i] == ':') text[i] = ';';
}

}  // namespace

void setProcessArguments(int argc, char** argv) {
  argumentCount = argc;
  arguments = argv;
}

int parameterCount() { return argumentCount > 1 ? argumentCount - 1 : 0; }

std::string_view parameterText(int index) {
  if (index < 1 || index >= argumentCount || arguments[index] == nullptr) return {};
  return arguments[index];
}

bool environmentString(std::size_t index, std::string_view& text) {
  text = {};
  if (environ == nullptr) return false;
  for (std::size_t i = 0; i < index; ++i)
    if (environ[i] == nullptr) return false;
  const char* entry = environ[index];
  if (entry == nullptr) return false;
  std::size_t length = strnlen(entry, MAX_ENVIRONMENT_STRING);
  std::memcpy(environmentText, entry, length);
  environmentText[length] = '\0';
  convertSearchPath(environmentText, length);
  text = std::string_view(environmentText, length);
  return true;
}

std::string_view executableFolder() {
  if (!folderKnown) {
    folderKnown = true;
    ssize_t length = readlink("/proc/self/exe", folderText, sizeof folderText - 1);
    if (length <= 0) length = 0;
    folderText[length] = '\0';
    // Keep everything up to and including the last "/".
    char* slash = std::strrchr(folderText, '/');
    if (slash == nullptr) folderText[0] = '\0';
    else slash[1] = '\0';
  }
  return folderText;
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
  // exit runs the console's restore of the terminal mode (and, in test builds, the
  // count of file operations).
  std::exit(status);
}
