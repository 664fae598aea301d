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
using FileName = FixedText<4095>;  // MAX_FILE_NAME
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
void clearText(FixedText<N>& t) {
  t.length = 0;
}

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
bool isEmpty(const FixedText<N>& t) {
  return t.length == 0;
}

// The text put at `p`, which has room for it; gives the end of what was put.
inline char* putText(char* p, std::string_view text) {
  if (text.empty()) return p;  // an empty view may hold no pointer at all
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}
