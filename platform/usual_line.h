// The short read of the usual text line: one that lies whole in the input's buffer
// and fits the caller's line. It is expanded where lines are read
// (readTextLine, platform/files.h); every other line takes the file
// layer's general read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/line_breaks.h"

constexpr int SLOT_COUNT = 16;  // usable slots 1 to 16; slot 0 means "no file"

// An open input's buffer as the short read sees it. `position` is the file layer's
// own read position (the short read advances it); `scanEnd` bounds the bytes the
// short read may look at: the data before a Ctrl-Z, but for its last byte. All
// zero while no short read may be taken: the slot is not an open input, or it has
// ended.
struct InputWindow {
  const unsigned char* bytes;
  std::size_t* position;
  std::size_t scanEnd;
};

// One for each slot, kept by the file layer.
extern InputWindow usualLineWindows[SLOT_COUNT + 1];

// Takes the usual line of the slot into `line` (at most `capacity` characters) and
// steps over its line end. False, with the position as it was, for any other line,
// and for a line whose end lies in the window's last fifteen bytes.
inline bool takeUsualLine(int32_t slot, char* line, std::size_t capacity, std::size_t& length) {
  if (static_cast<uint32_t>(slot) > SLOT_COUNT) return false;
  const unsigned char* bytes = usualLineWindows[slot].bytes;
  std::size_t* position = usualLineWindows[slot].position;
  std::size_t scanEnd = usualLineWindows[slot].scanEnd;
  if (bytes == nullptr || *position >= scanEnd) return false;
  const unsigned char* start = bytes + *position;
  std::size_t room = scanEnd - *position;
  std::size_t blocks = (room < capacity ? room : capacity) / 16;
  std::size_t at = findLineBreakInBlocks(start, blocks, '\r', line);
  if (at == blocks * 16) return false;
  length = at;
  at += std::memcmp(start + at, "\r\n", 2) == 0 ? 2 : 1;
  *position += at;
  return true;
}
