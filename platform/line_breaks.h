// Where a text line ends: at a CR or an LF, and the file at a Ctrl-Z. One plain
// definition, and the same scan sixteen bytes at a time; tests hold the two together.
#pragma once

#include <bit>
#include <cstddef>

#include "platform/byte_scan.h"

constexpr unsigned char CTRL_Z = 26;  // the end of a text file, wherever it stands

// The first CR, LF, Ctrl-Z or `other` at or after `p`, or `stop`.
inline const unsigned char* findLineBreakPlainly(const unsigned char* p, const unsigned char* stop,
                                                 unsigned char other) {
  while (p < stop && *p != '\r' && *p != '\n' && *p != CTRL_Z && *p != other) ++p;
  return p;
}

// Bit i set where byte i of the block is a CR, an LF, a Ctrl-Z or `other`.
inline unsigned lineBreakBits(Block16 block, unsigned char other) {
  return equalAnyBits(block, '\r', '\n', static_cast<char>(CTRL_Z), static_cast<char>(other));
}

// The same as findLineBreakPlainly, sixteen bytes at a time while sixteen remain.
inline const unsigned char* findLineBreak(const unsigned char* p, const unsigned char* stop,
                                          unsigned char other) {
  for (; stop - p >= 16; p += 16) {
    unsigned breaks = lineBreakBits(loadBlock(p), other);
    if (breaks != 0) return p + std::countr_zero(breaks);
  }
  return findLineBreakPlainly(p, stop, other);
}

// The same, with the bytes before the break copied to `copy`. Sixteen bytes are
// copied at a time, so up to fifteen past the break may be written too.
inline const unsigned char* copyToLineBreak(const unsigned char* p, const unsigned char* stop,
                                            unsigned char other, char* copy) {
  const unsigned char* start = p;
  for (; stop - p >= 16; p += 16) {
    Block16 block = loadBlock(p);
    storeBlock(copy + (p - start), block);
    unsigned breaks = lineBreakBits(block, other);
    if (breaks != 0) return p + std::countr_zero(breaks);
  }
  const unsigned char* end = findLineBreakPlainly(p, stop, other);
  std::memcpy(copy + (p - start), p, static_cast<std::size_t>(end - p));
  return end;
}
