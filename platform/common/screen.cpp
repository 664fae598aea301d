#include "platform/common/screen.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "platform/result_codes.h"

namespace {

constexpr std::size_t SCREEN_BUFFER_SIZE = 16 * 1024;

char screenBuffer[SCREEN_BUFFER_SIZE];
std::size_t screenFilled = 0;
bool flushAtExitInstalled = false;

void flushForExit() { screenFlush(); }

}  // namespace

void flushScreenAtExit() {
  if (flushAtExitInstalled) return;
  flushAtExitInstalled = true;
  std::atexit(flushForExit);
}

bool coloursRefused() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

namespace {

[[gnu::noinline]] int screenWriteFlushing(std::string_view text) {
  flushScreenAtExit();
  int code = 0;
  while (!text.empty()) {
    std::size_t room = SCREEN_BUFFER_SIZE - screenFilled;
    std::size_t part = text.size() < room ? text.size() : room;
    std::memcpy(screenBuffer + screenFilled, text.data(), part);
    screenFilled += part;
    text.remove_prefix(part);
    if (screenFilled == SCREEN_BUFFER_SIZE && screenFlush() != 0) code = WRITE_ERROR;
  }
  return code;
}

}  // namespace

// A text that leaves room in the buffer is only copied; one that fills it takes the
// loop, which flushes at the same byte as ever.
int screenWrite(std::string_view text) {
  if (!flushAtExitInstalled || text.size() >= SCREEN_BUFFER_SIZE - screenFilled)
    return screenWriteFlushing(text);
  if (text.empty()) return 0;  // an empty view may have no data to copy from
  std::memcpy(screenBuffer + screenFilled, text.data(), text.size());
  screenFilled += text.size();
  return 0;
}

int screenLineEnd() {
  if (screenWrite(hostScreenLineEnd()) != 0) return WRITE_ERROR;
  return hostScreenIsInteractive() ? screenFlush() : 0;
}

namespace {

// The host's line end and whether the screen is interactive, asked once: they hold
// for the whole run.
struct LineEnd {
  bool asked;
  bool fits;  // two bytes at most, so the whole-line path can take it
  bool flushes;
  uint8_t length;
  char bytes[2];
};

LineEnd lineEnd{false, false, false, 0, {}};

[[gnu::noinline]] int screenWriteLineInParts(std::string_view text) {
  if (!lineEnd.asked) {
    std::string_view end = hostScreenLineEnd();
    lineEnd.fits = end.size() <= sizeof lineEnd.bytes;
    lineEnd.length = static_cast<uint8_t>(lineEnd.fits ? end.size() : 0);
    if (lineEnd.length != 0) std::memcpy(lineEnd.bytes, end.data(), lineEnd.length);
    lineEnd.flushes = hostScreenIsInteractive();
    lineEnd.asked = true;
  }
  if (screenWrite(text) != 0) return WRITE_ERROR;
  return screenLineEnd();
}

}  // namespace

// A line that leaves room in the buffer with its line end is copied in one go; any
// other takes the text and the line end apart, which flush at the same bytes.
int screenWriteLine(std::string_view text) {
  std::size_t filled = screenFilled;
  if (!lineEnd.fits || !flushAtExitInstalled || text.size() + 2 >= SCREEN_BUFFER_SIZE - filled)
    return screenWriteLineInParts(text);
  char* end = screenBuffer + filled;
  if (!text.empty()) std::memcpy(end, text.data(), text.size());
  std::memcpy(end + text.size(), lineEnd.bytes, 2);  // a spare byte is overwritten later
  screenFilled = filled + text.size() + lineEnd.length;
  return lineEnd.flushes ? screenFlush() : 0;
}

int screenFlush() {
  std::size_t count = screenFilled;
  screenFilled = 0;  // a screen that cannot be written loses the text
  return hostScreenWrite(screenBuffer, count) ? 0 : WRITE_ERROR;
}
