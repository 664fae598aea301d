/*
 * Writes a text straight to standard error, carrying on after short or interrupted writes until it
 * is out or one fails.
 */
#include <unistd.h>

#include <cerrno>

#include "platform/whole_files.h"

int writeErrorStream(std::string_view text) {
  const char* bytes = text.data();
  std::size_t count = text.size();
  while (count > 0) {
    ssize_t n = write(STDERR_FILENO, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return WRITE_ERROR;
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return 0;
}
