#include "instrset/field_splitter.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "base/text_helpers.h"
#include "platform/byte_scan.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::size_t skipBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && isBlank(text[at])) ++at;
  return at;
}

bool endsField(char c) { return isBlank(c) || c == ';'; }

}  // namespace

// A field is a run of characters that are neither blanks nor ";", of which the first
// 30 are kept. A run of blanks is one separator, ";" ends the scan wherever it stands,
// and once the fifth field is stored the rest of the text is ignored.
bool splitFields(std::string_view text, FieldList& fields) {
  if (text.empty()) return false;
  for (int n = 1; n <= FIELD_COUNT; ++n) clearText(fields.field[n]);
  int n = 0;
  std::size_t at = skipBlanks(text, 0);
  while (n < FIELD_COUNT && at < text.size() && text[at] != ';') {
    std::size_t end = at;
    while (end < text.size() && !endsField(text[end])) ++end;
    setText(fields.field[++n], text.substr(at, end - at));
    at = skipBlanks(text, end);
  }
  return n != 0;
}

namespace {

// The short path of source lines, for a code part shorter than 64 bytes (nearly every
// line): one word maps its bytes that are not blanks, and each field is copied from
// the line sixteen bytes at a time, upper-cased on the way.
struct CodePartMap {
  uint64_t characters;  // one bit a byte of the code part that is not a blank
  unsigned comment;     // where the first ";" stands, or the line's length
};

constexpr unsigned MAPPED = 64;

// A map whose `comment` is MAPPED when the code part is longer. The line's room holds
// 255 bytes, so the four loads stay inside it; the bits of bytes past the line's
// length are cleared.
CodePartMap mapCodePart(const LineText& line) {
  uint64_t blanks = 0;
  unsigned comment = line.length < MAPPED ? line.length : MAPPED;
  for (unsigned at = 0; at < comment; at += 16) {
    Block16 block = loadBlock(line.bytes + at);
    blanks |= static_cast<uint64_t>(equalBits(block, ' ') | equalBits(block, '\t')) << at;
    unsigned semicolons = equalBits(block, ';');
    if (semicolons != 0) {
      unsigned first = at + static_cast<unsigned>(std::countr_zero(semicolons));
      if (first < comment) comment = first;
      break;
    }
  }
  uint64_t inCodePart = comment < MAPPED ? (uint64_t{1} << comment) - 1 : 0;
  return CodePartMap{~blanks & inCodePart, comment};
}

// At most 30 bytes in two blocks; the bytes past the field's length are left as the
// line had them.
void copyCapitals(const char* from, unsigned length, FieldText& field) {
  storeBlock(field.bytes, capitalLetters(loadBlock(from)));
  if (length > 16) {
    constexpr unsigned SECOND = FIELD_LENGTH - 16;
    storeBlock(field.bytes + SECOND, capitalLetters(loadBlock(from + SECOND)));
  }
  field.length = static_cast<uint16_t>(length < FIELD_LENGTH ? length : FIELD_LENGTH);
}

}  // namespace

bool splitUpperCasedLine(const LineText& line, FieldList& fields, std::size_t& comment) {
  CodePartMap map = mapCodePart(line);
  if (map.comment >= MAPPED || line.length == 0) {  // the rule itself, on a capital copy
    std::string_view text = textView(line);
    comment = std::min(text.find(';'), text.size());
    return splitFields(textView(upperCase(text)), fields);
  }
  for (int n = 1; n <= FIELD_COUNT; ++n) clearText(fields.field[n]);
  uint64_t characters = map.characters;
  int n = 0;
  while (characters != 0 && n < FIELD_COUNT) {
    unsigned start = static_cast<unsigned>(std::countr_zero(characters));
    // The code part ends before bit 63, so every run of set bits ends within the word.
    unsigned length = static_cast<unsigned>(std::countr_zero(~(characters >> start)));
    copyCapitals(line.bytes + start, length, fields.field[++n]);
    characters &= ~uint64_t{0} << (start + length);
  }
  comment = map.comment;
  return n != 0;
}
