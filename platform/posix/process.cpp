// The process on a POSIX host: the environment and the program's folder. The
// parameters, exit handlers and the end are shared (platform/common/process_common.cpp).
#include "platform/process.h"

#include <unistd.h>

#include <cstring>
#include <string>

extern char** environ;

namespace {

std::string environmentText;  // the string last delivered, whole

char folderText[4096];
bool folderKnown = false;

// A POSIX search path ("a:b") becomes a DOS one ("a;b"); one that already holds
// ";" is left alone.
void convertSearchPath(std::string& text) {
  if (text.compare(0, 5, "PATH=") != 0) return;
  if (text.find(';', 5) != std::string::npos) return;
  for (std::size_t i = 5; i < text.size(); ++i)
    if (text[i] == ':') text[i] = ';';
}

// The running program's full name, into `text`; its length, 0 when unknown.
// The one Linux-only call of the layer: macOS has _NSGetExecutablePath, FreeBSD and
// NetBSD sysctl with KERN_PROC_PATHNAME, OpenBSD no way at all (0 is then right).
std::size_t readExecutablePath(char* text, std::size_t capacity) {
  ssize_t length = readlink("/proc/self/exe", text, capacity);
  return length > 0 ? static_cast<std::size_t>(length) : 0;
}

}  // namespace

bool environmentString(std::size_t index, std::string_view& text) {
  text = {};
  if (environ == nullptr) return false;
  for (std::size_t i = 0; i < index; ++i)
    if (environ[i] == nullptr) return false;
  const char* entry = environ[index];
  if (entry == nullptr) return false;
  environmentText.assign(entry);
  convertSearchPath(environmentText);
  text = environmentText;
  return true;
}

bool environmentNamesIgnoreCase() { return false; }

std::string_view executableFolder() {
  if (!folderKnown) {
    folderKnown = true;
    std::size_t length = readExecutablePath(folderText, sizeof folderText - 1);
    folderText[length] = '\0';
    // Keep everything up to and including the last "/".
    char* slash = std::strrchr(folderText, '/');
    if (slash == nullptr)
      folderText[0] = '\0';
    else
      slash[1] = '\0';
  }
  return folderText;
}
