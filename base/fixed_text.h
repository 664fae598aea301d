// Fixed-length texts: the program's only string type. Storing a longer text keeps
// its first N characters; bytes above 127 are ordinary characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

template <std::size_t N>
struct FixedText {
  uint16_t length;  // 0 to N
  char bytes[N];
};

using CodeCell = FixedText<2>;
using FieldText = FixedText<30>;
using FileName = FixedText<80>;
using LineText = FixedText<255>;

inline int charCode(char c) { return static_cast<unsigned char>(c); }

template <std::size_t N>
std::string_view textView(const FixedText<N>& t) {
  return std::string_view(t.bytes, t.length);
}

template <std::size_t N>
void setText(FixedText<N>& t, std::string_view s) {
  std::size_t n = s.size() < N ? s.size() : N;
  if (n != 0) std::memcpy(t.bytes, s.data(), n);
  t.length = static_cast<uint16_t>(n);
}

template <std::size_t N>
FixedText<N> makeText(std::string_view s) {
  FixedText<N> t{};
  setText(t, s);
  return t;
}

template <std::size_t N>
void clearText(FixedText<N>& t) { t.length = 0; }

// Appends what still fits; the rest is dropped.
template <std::size_t N>
void appendText(FixedText<N>& t, std::string_view s) {
  std::size_t room = N - t.length;
  std::size_t n = s.size() < room ? s.size() : room;
  if (n != 0) std::memcpy(t.bytes + t.length, s.data(), n);
  t.length = static_cast<uint16_t>(t.length + n);
}

template <std::size_t N>
void appendChar(FixedText<N>& t, char c) {
  if (t.length < N) t.bytes[t.length++] = c;
}

template <std::size_t N>
bool isEmpty(const FixedText<N>& t) { return t.length == 0; }

// The text put at `p`, which has room for it; gives the end of what was put.
inline char* putText(char* p, std::string_view text) {
  if (text.empty()) return p;  // an empty view may hold no pointer at all
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

// "00" to "99": numbers are made two digits at a time.
inline constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The two digits of `v` (0 to 99) put at `p`.
inline void putDigitPair(char* p, unsigned v) { std::memcpy(p, DIGIT_PAIRS + 2 * v, 2); }

// A decimal number right-aligned in `width` columns (0: no filling), never cut, put
// at `p`, which has room for it; gives the end of what was put. Two digits are made
// at a time: line numbers are put on nearly every line of the listings.
inline char* putDecimal(char* p, long value, int width) {
  char digits[24];
  char* const end = digits + sizeof digits;
  char* q = end;
  bool negative = value < 0;
  unsigned long v = negative ? 0UL - static_cast<unsigned long>(value)
                             : static_cast<unsigned long>(value);
  while (v >= 100) {
    q -= 2;
    putDigitPair(q, static_cast<unsigned>(v % 100));
    v /= 100;
  }
  if (v >= 10) {
    q -= 2;
    putDigitPair(q, static_cast<unsigned>(v));
  } else {
    *--q = static_cast<char>('0' + v);
  }
  if (negative) *--q = '-';
  for (long pad = width - (end - q); pad > 0; --pad) *p++ = ' ';
  while (q < end) *p++ = *q++;
  return p;
}

// A decimal number right-aligned in `width` columns (0: no filling), never cut.
template <std::size_t N>
void appendDecimal(FixedText<N>& t, long value, int width) {
  char number[24];
  int n = static_cast<int>(putDecimal(number, value, 0) - number);
  for (int pad = width - n; pad > 0; --pad) appendChar(t, ' ');
  appendText(t, std::string_view(number, static_cast<std::size_t>(n)));
}
