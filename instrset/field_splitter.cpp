#include "instrset/field_splitter.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/byte_scan.h"

namespace {

constexpr uint64_t BLANKS = everyByte(' ');

bool isBlank(char c) { return c == ' ' || c == '\t'; }

char upperCased(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// One bit for each of the 16 bytes that is a blank.
[[maybe_unused]] unsigned blankBits(Block16 bytes) { return equalBits(bytes, ' ') | equalBits(bytes, '\t'); }

// The high bit of each byte of the word that is not 0, with no false marks.
uint64_t nonZeroBytes(uint64_t x) {
  constexpr uint64_t HIGH_BITS = everyByte(0x80);
  return (((x & ~HIGH_BITS) + ~HIGH_BITS) | x) & HIGH_BITS;
}

// Source lines are mostly blanks between columns: they are skipped 16 or eight at a
// time.
const char* skipBlanks(const char* p, const char* end) {
#if defined(__SSE2__)
  while (end - p >= 16) {
    int blanks = blankBits(loadBlock(p));
    if (blanks != 0xFFFF) return p + std::countr_zero(static_cast<unsigned>(~blanks));
    p += 16;
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    while (end - p >= 8) {
      uint64_t word = loadWord(p);
      uint64_t others = nonZeroBytes(word ^ BLANKS) & nonZeroBytes(word ^ everyByte('\t'));
      if (others != 0) return p + std::countr_zero(others) / 8;
      p += 8;
    }
  }
  while (p < end && isBlank(*p)) ++p;
  return p;
}

// Copies the field that starts at `p` (at most 30 of its characters) and gives its
// end. Eight bytes are looked at in one go where the text and the field have room.
template <bool upper>
const char* takeField(const char* p, const char* end, FieldText& field) {
  uint16_t kept = 0;
#if defined(__SSE2__)
  // Most fields are shorter than 16 characters: one step takes them whole.
  if (end - p >= 16) {
    Block16 bytes = loadBlock(p);
    int stops = blankBits(bytes) | equalBits(bytes, ';');
    if (upper) bytes = capitalLetters(bytes);
    storeBlock(field.bytes, bytes);
    if (stops != 0) {
      int run = std::countr_zero(static_cast<unsigned>(stops));
      field.length = static_cast<uint16_t>(run);
      return p + run;
    }
    kept = 16;
    p += 16;
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    while (end - p >= 8 && kept <= FIELD_LENGTH - 8) {
      uint64_t word = loadWord(p);
      uint64_t stops = byteMarks(word, ' ') | byteMarks(word, '\t') | byteMarks(word, ';');
      if (upper) word = capitalLetters(word);
      std::memcpy(field.bytes + kept, &word, 8);
      if (stops != 0) {
        int run = std::countr_zero(stops) / 8;
        field.length = static_cast<uint16_t>(kept + run);
        return p + run;
      }
      kept = static_cast<uint16_t>(kept + 8);
      p += 8;
    }
  }
  for (; p < end && !isBlank(*p) && *p != ';'; ++p) {
    if (kept < FIELD_LENGTH) field.bytes[kept++] = upper ? upperCased(*p) : *p;
  }
  field.length = kept;
  return p;
}

// A field is a run of characters that are neither blanks nor ";"; only its first 30
// are kept. With `upper` the letters a to z are stored as capitals, which gives the
// fields of the upper-cased text without making that text first.
template <bool upper>
bool split(std::string_view text, FieldList& fields) {
  if (text.empty()) return false;
  for (int n = 1; n <= FIELD_COUNT; ++n) clearText(fields.field[n]);
  const char* p = text.data();
  const char* end = p + text.size();
  int n = 0;
  while (n < FIELD_COUNT) {
    p = skipBlanks(p, end);
    if (p == end || *p == ';') break;
    p = takeField<upper>(p, end, fields.field[++n]);
  }
  return n != 0;
}

// A line of source or INSTR.SET is split from a copy that a ";" ends: the word-wide
// steps then never meet the end of the text, which otherwise leaves the last field of
// most lines to the byte-by-byte loop. A ";" stops the splitter as the end does.
constexpr std::size_t PADDED_TEXT = 255;
constexpr std::size_t PADDING = 32;  // a field's two 16-byte steps from its last start

#if defined(__SSE2__)
// One bit a byte of the copy up to its first ";": set for a blank, and for the ";"
// and every byte after it within its 16. A fifth word of zeros ends every search.
struct BlankMap {
  uint64_t bits[5];
  unsigned limit;  // where the first ";" stands
};

BlankMap mapBlanks(const char* copy) {
  BlankMap map{{0, 0, 0, 0, 0}, 0};
  for (unsigned at = 0;; at += 16) {
    Block16 bytes = loadBlock(copy + at);
    unsigned blanks = static_cast<unsigned>(blankBits(bytes));
    unsigned semicolons =
        static_cast<unsigned>(equalBits(bytes, ';'));
    if (semicolons != 0) {
      unsigned first = static_cast<unsigned>(std::countr_zero(semicolons));
      blanks |= 0xFFFFu << first;
      map.limit = at + first;
    }
    map.bits[at / 64] |= static_cast<uint64_t>(blanks & 0xFFFFu) << (at % 64);
    if (semicolons != 0) return map;
  }
}

// The first bit at or after `from` that is `set`.
template <bool set>
unsigned findBit(const BlankMap& map, unsigned from) {
  unsigned word = from / 64;
  uint64_t bits = (set ? map.bits[word] : ~map.bits[word]) & (~0ULL << (from % 64));
  while (bits == 0) bits = set ? map.bits[++word] : ~map.bits[++word];
  return word * 64 + static_cast<unsigned>(std::countr_zero(bits));
}

// At most 30 characters in two 16-byte steps; the bytes past the field's length are
// left as the copy had them.
template <bool upper>
void copyField(const char* p, unsigned length, FieldText& field) {
  Block16 first = loadBlock(p);
  if (upper) first = capitalLetters(first);
  storeBlock(field.bytes, first);
  if (length > 16) {
    Block16 second = loadBlock(p + FIELD_LENGTH - 16);
    if (upper) second = capitalLetters(second);
    storeBlock(field.bytes + FIELD_LENGTH - 16, second);
  }
  field.length = static_cast<uint16_t>(length < FIELD_LENGTH ? length : FIELD_LENGTH);
}

// The fields from the map: each is a run of clear bits before the first ";".
template <bool upper>
bool splitMapped(const char* copy, FieldList& fields, std::size_t& comment) {
  for (int n = 1; n <= FIELD_COUNT; ++n) clearText(fields.field[n]);
  BlankMap map = mapBlanks(copy);
  comment = map.limit;
  unsigned at = 0;
  int n = 0;
  while (n < FIELD_COUNT) {
    unsigned start = findBit<false>(map, at);
    if (start >= map.limit) break;
    at = findBit<true>(map, start);
    copyField<upper>(copy + start, at - start, fields.field[++n]);
  }
  return n != 0;
}
#endif

// `comment` is where the first ";" stands, or the text's length without one.
template <bool upper>
bool splitPadded(std::string_view text, FieldList& fields, std::size_t& comment) {
  if (text.empty() || text.size() > PADDED_TEXT) {
    comment = std::min(text.find(';'), text.size());
    return split<upper>(text, fields);
  }
  char copy[PADDED_TEXT + PADDING];
  std::memcpy(copy, text.data(), text.size());
  std::memset(copy + text.size(), ';', PADDING);
#if defined(__SSE2__)
  return splitMapped<upper>(copy, fields, comment);
#else
  comment = std::min(text.find(';'), text.size());
  return split<upper>(std::string_view(copy, text.size() + PADDING), fields);
#endif
}

}  // namespace

bool splitFields(std::string_view text, FieldList& fields) {
  std::size_t comment;
  return splitPadded<false>(text, fields, comment);
}

bool splitUpperCasedFields(std::string_view text, FieldList& fields, std::size_t& comment) {
  return splitPadded<true>(text, fields, comment);
}

#if defined(__SSE2__)
namespace {

// The blanks of the line's first 64 bytes, one bit a byte, and where its first ";"
// stands; 64 or more when the code part does not end within them. The line's room
// holds 255 bytes, so the four 16-byte loads stay inside it; the bits past the
// line's length are never used.
struct ShortMap {
  uint64_t blanks;
  unsigned limit;
};

ShortMap mapShortLine(const LineText& line) {
  ShortMap map{0, 64};
  for (unsigned at = 0; at < 64 && at < line.length; at += 16) {
    Block16 bytes = loadBlock(line.bytes + at);
    map.blanks |= static_cast<uint64_t>(static_cast<unsigned>(blankBits(bytes))) << at;
    unsigned semicolons =
        static_cast<unsigned>(equalBits(bytes, ';'));
    unsigned inLine = line.length - at;
    if (inLine < 16) semicolons &= (1u << inLine) - 1;
    if (semicolons != 0) {
      map.limit = at + static_cast<unsigned>(std::countr_zero(semicolons));
      return map;
    }
  }
  if (line.length < 64) map.limit = line.length;
  return map;
}

}  // namespace
#endif

bool splitUpperCasedLine(const LineText& line, FieldList& fields, std::size_t& comment) {
#if defined(__SSE2__)
  // Most lines have a code part shorter than 64 bytes: one word holds its map, and the
  // fields are copied from the line itself.
  ShortMap map = mapShortLine(line);
  if (map.limit < 64 && line.length != 0) {  // an empty line leaves the fields alone
    for (int n = 1; n <= FIELD_COUNT; ++n) clearText(fields.field[n]);
    uint64_t characters = ~map.blanks & ((1ULL << map.limit) - 1);
    int n = 0;
    while (characters != 0 && n < FIELD_COUNT) {
      unsigned start = static_cast<unsigned>(std::countr_zero(characters));
      // Bit 63 is clear, so the run ends within the word.
      unsigned length = static_cast<unsigned>(std::countr_zero(~(characters >> start)));
      copyField<true>(line.bytes + start, length, fields.field[++n]);
      characters &= ~0ULL << (start + length);
    }
    comment = map.limit;
    return n != 0;
  }
#endif
  return splitUpperCasedFields(textView(line), fields, comment);
}

// Lines are indented by a tab, a few spaces or a column of eight: eight spaces are
// passed in one test, the rest one at a time.
bool holdsFieldAfterBlanks(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (end - p >= 8 && loadWord(p) == BLANKS) p += 8;
  for (; p < end; ++p)
    if (!isBlank(*p)) return *p != ';';
  return false;
}
