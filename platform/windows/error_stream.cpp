/*
 * Hands the text to standard error piece by piece until all is written or a write fails.
 */
#include <windows.h>

#include "platform/whole_files.h"

int writeErrorStream(std::string_view text) {
  HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  const char* bytes = text.data();
  std::size_t count = text.size();
  while (count > 0) {
    DWORD n = 0;
    // Zero bytes written counts as failure; otherwise the loop could spin forever.
    if (!WriteFile(handle, bytes, static_cast<DWORD>(count), &n, nullptr) || n == 0)
      return WRITE_ERROR;
    bytes += n;
    count -= n;
  }
  return 0;
}
