// Numbers as text: decimal for line numbers, counts and positions, hexadecimal with
// capital digits for everything else.
#pragma once

#include <cstring>

#include "base/fixed_text.h"

// ---- decimal -----------------------------------------------------------------------

// "00" to "99": numbers are made two digits at a time.
inline constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline void putDigitPair(char* p, unsigned v) { std::memcpy(p, DIGIT_PAIRS + 2 * v, 2); }

// The number of decimal digits of `v`.
inline int decimalDigits(unsigned long v) {
  int n = 1;
  for (; v >= 100; v /= 100) n += 2;
  return v >= 10 ? n + 1 : n;
}

// A decimal number right-aligned in `width` columns (0: no filling), never cut, put
// at `p`, which has room for it; gives the end of what was put. The digits are put
// from the last, two at a time.
inline char* putDecimal(char* p, long value, int width) {
  unsigned long v =
      value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  int length = decimalDigits(v) + (value < 0 ? 1 : 0);
  for (; width > length; --width) *p++ = ' ';
  char* const end = p + length;
  char* q = end;
  for (; v >= 100; v /= 100) putDigitPair(q -= 2, static_cast<unsigned>(v % 100));
  if (v >= 10) {
    putDigitPair(q - 2, static_cast<unsigned>(v));
  } else {
    q[-1] = static_cast<char>('0' + v);
  }
  if (value < 0) *p = '-';
  return end;
}

// The same appended to a fixed text, as much of it as fits.
template <std::size_t N>
void appendDecimal(FixedText<N>& t, long value, int width) {
  char number[24];
  int n = static_cast<int>(putDecimal(number, value, 0) - number);
  for (int pad = width - n; pad > 0; --pad) appendChar(t, ' ');
  appendText(t, std::string_view(number, static_cast<std::size_t>(n)));
}

// A number right-aligned in four columns, as putDecimal(p, value, 4) puts it. Line
// numbers fill that column on nearly every line of the listings: from 0 to 9999 they
// are made without a loop, their leading zeros blanked; any other takes putDecimal.
inline char* putFourColumnNumber(char* p, long value) {
  if (value < 0 || value > 9999) return putDecimal(p, value, 4);
  unsigned n = static_cast<unsigned>(value);
  putDigitPair(p, n / 100);
  putDigitPair(p + 2, n % 100);
  if (n < 1000) p[0] = ' ';
  if (n < 100) p[1] = ' ';
  if (n < 10) p[2] = ' ';
  return p + 4;
}

// ---- hexadecimal -------------------------------------------------------------------

inline constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

inline char hexDigit(int value) { return HEX_DIGITS[value]; }  // 0 to 15

// "0"-"9" and "A"-"F", capitals only.
constexpr bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// The value of a hex digit; `c` is one.
constexpr int hexValue(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

// The value of a hex digit in either case, for the files that other tools write
// (Intel HEX records, addresses on tavir-dis's command line); -1 for any other byte.
constexpr int hexValueInAnyCase(char c) {
  if (isHexDigit(c)) return hexValue(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The two digits of the low eight bits of `value`.
inline FixedText<2> twoHexDigits(int value) {
  FixedText<2> text{};
  text.bytes[0] = hexDigit((value >> 4) & 15);
  text.bytes[1] = hexDigit(value & 15);
  text.length = 2;
  return text;
}

// The four digits of the low sixteen bits of `value`.
inline FixedText<4> fourHexDigits(int value) {
  FixedText<4> text{};
  text.bytes[0] = hexDigit((value >> 12) & 15);
  text.bytes[1] = hexDigit((value >> 8) & 15);
  text.bytes[2] = hexDigit((value >> 4) & 15);
  text.bytes[3] = hexDigit(value & 15);
  text.length = 4;
  return text;
}

// An address of the code image as messages and object records show it: "0" and three
// digits. The listing shows four, so that a statement past 0FFF shows 1000.
inline FixedText<4> addressToHex(int address) { return fourHexDigits(address & 0xFFF); }
