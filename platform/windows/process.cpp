// The process on a Windows host: the environment block and the program's folder. The
// parameters, exit handlers and the end are shared (platform/common/process_common.cpp).
#include "platform/process.h"

#include <windows.h>

#include <cstring>
#include <string>

// The C runtime must not expand "*" and "?" in the parameters: a DOS program sees
// them as typed.
extern "C" {
int _dowildcard = 0;
}

namespace {

std::string environmentText;  // the string last delivered, whole

char folderText[MAX_PATH + 1];
bool folderKnown = false;

}  // namespace

// Read afresh from the process's block each time, in its stored order. The block
// is delivered as it is: the variable is named "Path" there and its list is
// already separated by ";".
bool environmentString(std::size_t index, std::string_view& text) {
  text = {};
  char* block = GetEnvironmentStringsA();
  if (block == nullptr) return false;
  const char* entry = block;
  for (std::size_t i = 0; i < index && *entry != '\0'; ++i) entry += std::strlen(entry) + 1;
  bool found = *entry != '\0';
  if (found) {
    environmentText.assign(entry);
    text = environmentText;
  }
  FreeEnvironmentStringsA(block);
  return found;
}

bool environmentNamesIgnoreCase() { return true; }

std::string_view executableFolder() {
  if (!folderKnown) {
    folderKnown = true;
    DWORD length = GetModuleFileNameA(nullptr, folderText, sizeof folderText);
    if (length == 0 || length >= sizeof folderText) length = 0;  // cut short: unknown
    folderText[length] = '\0';
    // Keep everything up to and including the last separator.
    char* slash = std::strrchr(folderText, '\\');
    char* forward = std::strrchr(folderText, '/');
    if (forward != nullptr && (slash == nullptr || forward > slash)) slash = forward;
    if (slash == nullptr)
      folderText[0] = '\0';
    else
      slash[1] = '\0';
  }
  return folderText;
}
