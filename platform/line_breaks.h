// Where a text line ends: at a CR or an LF. A Ctrl-Z, which ends the file, is never
// scanned for: the file layer ends a buffer's data before it. One plain definition,
// and the same scan sixteen bytes at a time; tests hold the two together.
#pragma once

#include <bit>
#include <cstddef>
#include <cstring>

#include "platform/byte_scan.h"

constexpr unsigned char CTRL_Z = 26;  // the end of a text file, wherever it stands

// The first CR, LF or `other` at or after `p`, or `stop`.
inline const unsigned char* findLineBreakPlainly(const unsigned char* p, const unsigned char* stop,
                                                 unsigned char other) {
  while (p < stop && *p != '\r' && *p != '\n' && *p != other) ++p;
  return p;
}

// Bit i set where byte i of the block is a CR, an LF or `other`.
inline unsigned lineBreakBits(Block16 block, unsigned char other) {
  return equalBits(block, '\r') | equalBits(block, '\n') |
         equalBits(block, static_cast<char>(other));
}

// The offset of the first CR, LF or `other` in the first `blocks` blocks of sixteen
// bytes from `p`, or the blocks' end when they hold none. With `copy`, the blocks
// scanned are copied there as well, the one holding the break included.
inline std::size_t findLineBreakInBlocks(const unsigned char* p, std::size_t blocks,
                                         unsigned char other, char* copy = nullptr) {
  std::size_t end = blocks * 16;
  for (std::size_t at = 0; at < end; at += 16) {
    Block16 block = loadBlock(p + at);
    if (copy != nullptr) storeBlock(copy + at, block);
    unsigned breaks = lineBreakBits(block, other);
    if (breaks != 0) return at + static_cast<std::size_t>(std::countr_zero(breaks));
  }
  return end;
}

// The same as findLineBreakPlainly, sixteen bytes at a time while sixteen remain.
inline const unsigned char* findLineBreak(const unsigned char* p, const unsigned char* stop,
                                          unsigned char other) {
  std::size_t blocks = static_cast<std::size_t>(stop - p) / 16;
  std::size_t at = findLineBreakInBlocks(p, blocks, other);
  return at < blocks * 16 ? p + at : findLineBreakPlainly(p + at, stop, other);
}
