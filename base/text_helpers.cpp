#include "base/text_helpers.h"

char upperCaseChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

FixedText<255> upperCase(std::string_view text) {
  FixedText<255> result;
  setText(result, text);
  for (uint16_t i = 0; i < result.length; ++i) result.bytes[i] = upperCaseChar(result.bytes[i]);
  return result;
}
