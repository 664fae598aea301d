// The short read of the usual text line: one that lies whole in the input's buffer,
// fits the caller's line and holds no Ctrl-Z. It is expanded where lines are read, so
// that such a line costs no call; every other line takes the file layer's general
// read, which then sets the window below anew.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

constexpr unsigned char CTRL_Z = 26;  // the end of a text file, wherever it stands

// An open input's buffer as the short read sees it. `position` is the file layer's
// own read position (the short read advances it); `usualEnd` bounds the bytes the
// short read may look at: it stops before the buffer's last byte, so that the byte
// after a carriage return can always be looked at too. All zero while no short read
// may be taken: the file is not open, is at its end, or every read must be counted.
struct InputWindow {
  const unsigned char* bytes;
  std::size_t* position;
  std::size_t usualEnd;
};

#if defined(__SSE2__)
// Bit i set where byte i of the sixteen is a CR, an LF or a Ctrl-Z. LF (0x0A) and
// Ctrl-Z (0x1A) differ only in bit 4, so one compare with that bit set finds both.
inline unsigned lineBreakBits(__m128i bytes) {
  __m128i lfOrZ = _mm_cmpeq_epi8(_mm_or_si128(bytes, _mm_set1_epi8(0x10)), _mm_set1_epi8(0x1A));
  __m128i cr = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(lfOrZ, cr)));
}
#endif

// The first line end (CR or LF) or Ctrl-Z at or after `p`, or `stop`. Most bytes of
// a line are ordinary, so the test runs over sixteen bytes at a time where the
// processor has the vector instructions, and over eight otherwise.
inline const unsigned char* findLineBreak(const unsigned char* p, const unsigned char* stop) {
#if defined(__SSE2__)
  while (stop - p >= 16) {
    unsigned breaks = lineBreakBits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    if (breaks != 0) return p + std::countr_zero(breaks);
    p += 16;
  }
#endif
  constexpr uint64_t ONES = 0x0101010101010101ULL;
  constexpr uint64_t HIGH_BITS = 0x8080808080808080ULL;
  while (stop - p >= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    uint64_t cr8 = word ^ (ONES * '\r'), lf8 = word ^ (ONES * '\n'), z8 = word ^ (ONES * CTRL_Z);
    // A byte of a word is 0 exactly when (byte - 1) & ~byte has its high bit set; the
    // lowest such byte is always a true one, so on a little-endian host it is found
    // by counting the trailing zero bits.
    uint64_t zeroBytes =
        (((cr8 - ONES) & ~cr8) | ((lf8 - ONES) & ~lf8) | ((z8 - ONES) & ~z8)) & HIGH_BITS;
    if (zeroBytes != 0) {
      if constexpr (std::endian::native == std::endian::little) {
        return p + std::countr_zero(zeroBytes) / 8;
      }
      break;
    }
    p += 8;
  }
  while (p < stop && *p != '\r' && *p != '\n' && *p != CTRL_Z) ++p;
  return p;
}

// The line's break (CR, LF or Ctrl-Z) before `last`, with the line copied to `line`;
// null when there is none. Where the processor has the vector instructions the line is
// copied sixteen bytes at a time while it is scanned, and only while those sixteen end
// at or before `last` (the bytes copied past the line's end are never read).
inline const unsigned char* copyToLineBreak(const unsigned char* start, const unsigned char* last,
                                            char* line) {
#if defined(__SSE2__)
  std::size_t span = static_cast<std::size_t>(last - start);
  if (span < 16) return nullptr;
  for (std::size_t at = 0; at <= span - 16; at += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(line + at), bytes);
    uint64_t breaks = lineBreakBits(bytes);  // 64 bits: the count needs no widening
    if (breaks != 0) return start + at + std::countr_zero(breaks);
  }
  return nullptr;
#else
  const unsigned char* p = findLineBreak(start, last);
  if (p == last) return nullptr;
  std::memcpy(line, start, static_cast<std::size_t>(p - start));
  return p;
#endif
}

// Takes the usual line at the window's position into `line` (at most `capacity`
// characters) and steps over its line end. False, with the position as it was, for
// any other line.
inline bool takeUsualLine(const InputWindow& window, char* line, std::size_t capacity,
                          std::size_t& length) {
  // Everything is loaded before the copy: stores of characters may alias anything.
  const unsigned char* bytes = window.bytes;
  std::size_t* position = window.position;
  std::size_t usualEnd = window.usualEnd;
  if (bytes == nullptr || *position >= usualEnd) return false;
  const unsigned char* start = bytes + *position;
  std::size_t room = usualEnd - *position;
  const unsigned char* p = copyToLineBreak(start, start + (room < capacity ? room : capacity), line);
  if (p == nullptr || *p == CTRL_Z) return false;
  length = static_cast<std::size_t>(p - start);
  p += std::memcmp(p, "\r\n", 2) == 0 ? 2 : 1;
  *position = static_cast<std::size_t>(p - bytes);
  return true;
}
