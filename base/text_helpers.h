// Small text helpers shared by the command line, the loader and line assembly.
#pragma once

#include <string_view>

#include "base/fixed_text.h"

// Capitals for the letters a to z only; every other byte is kept.
FixedText<255> upperCase(std::string_view text);
char upperCaseChar(char c);
// FNV-1a over the text's bytes, continuing from `h` (start with TEXT_HASH_START): the
// hash of the lookup indexes.
constexpr unsigned TEXT_HASH_START = 2166136261u;
constexpr unsigned TEXT_HASH_PRIME = 16777619u;
inline unsigned hashText(unsigned h, std::string_view text) {
  for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * TEXT_HASH_PRIME;
  return h;
}
// Deletes every space; tabs stay.
template <std::size_t N>
void removeBlanks(FixedText<N>& text) {
  uint16_t kept = 0;
  for (uint16_t i = 0; i < text.length; ++i) {
    if (text.bytes[i] != ' ') text.bytes[kept++] = text.bytes[i];
  }
  text.length = kept;
}
