#include "instrset/field_splitter.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool splitFields(std::string_view text, FieldList& fields) {
  if (text.empty()) return false;
  for (int n = 1; n <= FIELD_COUNT; ++n) clearText(fields.field[n]);
  std::size_t pos = 0;
  int n = 1;
  bool stored = false;
  FieldText accumulator{};
  while (pos < text.size() && isBlank(text[pos])) ++pos;
  while (pos < text.size() && text[pos] != ';' && n <= FIELD_COUNT) {
    if (isBlank(text[pos])) {
      fields.field[n++] = accumulator;
      stored = true;
      clearText(accumulator);
      while (pos < text.size() && isBlank(text[pos])) ++pos;
    } else {
      appendChar(accumulator, text[pos]);  // past the 30th character it is dropped
      ++pos;
    }
  }
  if (!isEmpty(accumulator)) {
    fields.field[n] = accumulator;
    stored = true;
  }
  return stored;
}
