// Small text helpers shared by the command line, the loader and line assembly.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/fixed_text.h"
#include "platform/byte_scan.h"

// Capitals for the letters a to z only; every other byte is kept.
FixedText<255> upperCase(std::string_view text);
inline char upperCaseChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
// The key of a field in the lookup indexes: its first eight bytes, with zeros past its
// end, and a hash of all its bytes and its length. The bytes past the field's length
// may hold anything, and every load stays inside its 30 bytes.
struct TextKey {
  uint64_t head;
  uint64_t hash;  // the top bits choose a slot
};
constexpr uint64_t KEY_MULTIPLIER = 0x9E3779B97F4A7C15ULL;

// Bytes 8k to 8k+7 of the field (k from 0 to 3), zeros past its length. The fourth
// word is loaded from bytes 22 to 29 and moved down, so that no load passes byte 29.
inline uint64_t fieldWord(const FieldText& text, int k) {
  static constexpr uint64_t KEPT_BYTES[9] = {0,
                                             0xFF,
                                             0xFFFF,
                                             0xFFFFFF,
                                             0xFFFFFFFF,
                                             0xFFFFFFFFFFULL,
                                             0xFFFFFFFFFFFFULL,
                                             0xFFFFFFFFFFFFFFULL,
                                             ~0ULL};
  uint64_t word = k < 3 ? loadWord(text.bytes + 8 * k) : loadWord(text.bytes + 22) >> 16;
  int kept = text.length - 8 * k;
  return word & KEPT_BYTES[kept < 8 ? kept : 8];
}

// The hash of bytes 8 to 29 of a field longer than eight bytes, continuing from `hash`;
// kept out of line, since mnemonics, patterns and names are mostly short.
uint64_t tailHash(const FieldText& text, uint64_t hash);

inline TextKey textKey(const FieldText& text) {
  uint64_t head = fieldWord(text, 0);
  uint64_t hash = (head ^ text.length) * KEY_MULTIPLIER;
  if (text.length > 8) hash = tailHash(text, hash);
  return TextKey{head, hash};
}

// A word of up to eight bytes that the statements look for, made when the program is
// compiled: fieldIsWord tells it by the field's length and first eight bytes.
struct ShortWord {
  uint64_t key;
  uint16_t length;
  template <std::size_t N>
  consteval ShortWord(const char (&word)[N]) : key(0), length(N - 1) {  // NOLINT: a literal
    static_assert(N - 1 <= 8, "a short word has up to eight bytes");
    for (std::size_t i = 0; i + 1 < N; ++i)
      key |= static_cast<uint64_t>(static_cast<unsigned char>(word[i])) << (8 * i);
  }
};
inline bool fieldIsWord(const FieldText& field, ShortWord word) {
  return field.length == word.length && fieldWord(field, 0) == word.key;
}

// Whether two fields of the same length, longer than eight bytes, agree past byte 7.
bool sameTail(const FieldText& a, const FieldText& b);
