// The short read of the usual text line: one that lies whole in the input's buffer,
// fits the caller's line and holds no Ctrl-Z. It is expanded where lines are read
// (readTextLineUnlessAtEnd, platform/files.h); every other line takes the file
// layer's general read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/line_breaks.h"

constexpr int SLOT_COUNT = 16;  // usable slots 1 to 16; slot 0 means "no file"

// An open input's buffer as the short read sees it. `position` is the file layer's
// own read position (the short read advances it); `usualEnd` bounds the bytes the
// short read may look at. All zero while no short read may be taken: the slot is not
// an open input, or it has ended.
struct InputWindow {
  const unsigned char* bytes;
  std::size_t* position;
  std::size_t usualEnd;
};

// One for each slot, kept by the file layer.
extern InputWindow usualLineWindows[SLOT_COUNT + 1];

// Takes the usual line of the slot into `line` (at most `capacity` characters) and
// steps over its line end. False, with the position as it was, for any other line.
inline bool takeUsualLine(int32_t slot, char* line, std::size_t capacity, std::size_t& length) {
  if (static_cast<uint32_t>(slot) > SLOT_COUNT) return false;
  const InputWindow window = usualLineWindows[slot];
  if (window.bytes == nullptr || *window.position >= window.usualEnd) return false;
  const unsigned char* start = window.bytes + *window.position;
  std::size_t room = window.usualEnd - *window.position;
  const unsigned char* last = start + (room < capacity ? room : capacity);
  const unsigned char* p = copyToLineBreak(start, last, '\r', line);
  if (p == last || *p == CTRL_Z) return false;
  length = static_cast<std::size_t>(p - start);
  p += p[0] == '\r' && p[1] == '\n' ? 2 : 1;
  *window.position = static_cast<std::size_t>(p - window.bytes);
  return true;
}
