#include "base/text_helpers.h"

FixedText<255> upperCase(std::string_view text) {
  FixedText<255> result;
  setText(result, text);
  for (uint16_t i = 0; i < result.length; ++i) result.bytes[i] = upperCaseChar(result.bytes[i]);
  return result;
}

uint64_t tailHash(const FieldText& text, uint64_t hash) {
  // A length of 17 takes words 1 and 2, the second masked to one byte.
  for (int k = 1; 8 * k < text.length; ++k) hash = (hash ^ fieldWord(text, k)) * KEY_MULTIPLIER;
  return hash;
}

bool sameTail(const FieldText& a, const FieldText& b) {
  for (int k = 1; 8 * k < a.length; ++k) {
    if (fieldWord(a, k) != fieldWord(b, k)) return false;
  }
  return true;
}
