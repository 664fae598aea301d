#include "instrset/field_splitter.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "base/text_helpers.h"
#include "platform/byte_scan.h"

namespace {

bool endsField(char c) { return isBlank(c) || c == ';'; }

void clearFields(FieldList& fields, LineSpan* spans) {
  for (int n = 1; n <= FIELD_COUNT; ++n) {
    clearText(fields.field[n]);
    if (spans != nullptr) spans[n] = LineSpan{0, 0};
  }
}

// The rule's scan; gives the number of fields, and in `at` where it stopped: at the
// first ";", at the end of the text, or past the blanks after the fifth field. Without
// `spans` (the instruction set's lines), no span is kept.
template <bool WITH_SPANS>
int scanFields(std::string_view text, FieldList& fields, LineSpan* spans, std::size_t& at) {
  clearFields(fields, WITH_SPANS ? spans : nullptr);
  int n = 0;
  at = skipBlanks(text, 0);
  while (n < FIELD_COUNT && at < text.size() && text[at] != ';') {
    std::size_t end = at;
    while (end < text.size() && !endsField(text[end])) ++end;
    setText(fields.field[++n], text.substr(at, end - at));
    if (WITH_SPANS) spans[n] = LineSpan{static_cast<uint16_t>(at), static_cast<uint16_t>(end - at)};
    at = skipBlanks(text, end);
  }
  return n;
}

}  // namespace

bool lexFields(std::string_view text, LexedLine& line) {
  std::size_t stop;
  line.count = scanFields<true>(text, line.fields, line.span, stop);
  bool dropped = stop < text.size() && text[stop] != ';';  // a sixth field
  std::size_t comment = dropped ? std::min(text.find(';', stop), text.size()) : stop;
  line.comment = static_cast<uint16_t>(comment);
  line.rest = static_cast<uint16_t>(dropped ? stop : comment);
  return line.count != 0;
}

bool splitFields(std::string_view text, FieldList& fields) {
  if (text.empty()) return false;
  std::size_t stop;
  return scanFields<false>(text, fields, nullptr, stop) != 0;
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

// At most 30 bytes in two blocks, upper-cased for a source line and as written for a
// set line; the bytes past the field's length are left as the line had them.
template <bool CAPITALS>
void copyField(const char* from, unsigned length, FieldText& field) {
  Block16 first = loadBlock(from);
  storeBlock(field.bytes, CAPITALS ? capitalLetters(first) : first);
  if (length > 16) {
    constexpr unsigned SECOND = FIELD_LENGTH - 16;
    Block16 second = loadBlock(from + SECOND);
    storeBlock(field.bytes + SECOND, CAPITALS ? capitalLetters(second) : second);
  }
  field.length = static_cast<uint16_t>(length < FIELD_LENGTH ? length : FIELD_LENGTH);
}

// The fields of a mapped code part, each with its span when `spans` is given; gives
// their number, and leaves in `characters` the bits of what follows the fifth.
template <bool CAPITALS>
int cutMappedFields(const LineText& line, uint64_t& characters, FieldList& fields,
                    LineSpan* spans) {
  int n = 0;
  while (characters != 0 && n < FIELD_COUNT) {
    unsigned start = static_cast<unsigned>(std::countr_zero(characters));
    // The code part ends before bit 63, so every run of set bits ends within the word.
    unsigned length = static_cast<unsigned>(std::countr_zero(~(characters >> start)));
    copyField<CAPITALS>(line.bytes + start, length, fields.field[++n]);
    if (spans != nullptr)
      spans[n] = LineSpan{static_cast<uint16_t>(start), static_cast<uint16_t>(length)};
    characters &= ~uint64_t{0} << (start + length);
  }
  return n;
}

}  // namespace

bool lexSourceLine(const LineText& line, LexedLine& lexed) {
  CodePartMap map = mapCodePart(line);
  if (map.comment >= MAPPED || line.length == 0)  // the rule itself, on a capital copy
    return lexFields(textView(upperCase(textView(line))), lexed);
  clearFields(lexed.fields, lexed.span);
  uint64_t characters = map.characters;
  int n = cutMappedFields<true>(line, characters, lexed.fields, lexed.span);
  lexed.count = n;
  lexed.comment = static_cast<uint16_t>(map.comment);
  lexed.rest = static_cast<uint16_t>(characters != 0 ? std::countr_zero(characters) : map.comment);
  return n != 0;
}

bool splitSetLine(const LineText& line, FieldList& fields) {
  CodePartMap map = mapCodePart(line);
  if (map.comment >= MAPPED || line.length == 0) return splitFields(textView(line), fields);
  clearFields(fields, nullptr);
  uint64_t characters = map.characters;
  return cutMappedFields<false>(line, characters, fields, nullptr) != 0;
}
