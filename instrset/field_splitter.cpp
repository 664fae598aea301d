#include "instrset/field_splitter.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr uint64_t ONES = 0x0101010101010101ULL;
constexpr uint64_t HIGH_BITS = 0x8080808080808080ULL;
constexpr uint64_t BLANKS = ONES * ' ';

bool isBlank(char c) { return c == ' ' || c == '\t'; }

char upperCased(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

uint64_t load8(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// The high bit of each byte of the word that equals `c`. Only the lowest marked byte
// is sure to be a true one, which is all the callers use.
uint64_t bytesEqual(uint64_t word, char c) {
  uint64_t x = word ^ (ONES * static_cast<unsigned char>(c));
  return (x - ONES) & ~x & HIGH_BITS;
}

// The letters a to z of the eight bytes as capitals; bytes above 127 stay.
uint64_t upperCased8(uint64_t word) {
  uint64_t low7 = word & ~HIGH_BITS;
  uint64_t fromA = low7 + ONES * (0x80 - 'a');
  uint64_t pastZ = low7 + ONES * (0x80 - 'z' - 1);
  uint64_t lower = fromA & ~pastZ & ~word & HIGH_BITS;
  return word ^ (lower >> 2);
}

// The high bit of each byte of the word that is not 0, with no false marks.
uint64_t nonZeroBytes(uint64_t x) { return (((x & ~HIGH_BITS) + ~HIGH_BITS) | x) & HIGH_BITS; }

// Source lines are mostly blanks between columns: they are skipped eight at a time.
const char* skipBlanks(const char* p, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    while (end - p >= 8) {
      uint64_t word = load8(p);
      uint64_t others = nonZeroBytes(word ^ BLANKS) & nonZeroBytes(word ^ (ONES * '\t'));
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
  if constexpr (std::endian::native == std::endian::little) {
    while (end - p >= 8 && kept <= FIELD_LENGTH - 8) {
      uint64_t word = load8(p);
      uint64_t stops = bytesEqual(word, ' ') | bytesEqual(word, '\t') | bytesEqual(word, ';');
      if (upper) word = upperCased8(word);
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

}  // namespace

bool splitFields(std::string_view text, FieldList& fields) { return split<false>(text, fields); }

bool splitUpperCasedFields(std::string_view text, FieldList& fields) {
  return split<true>(text, fields);
}

// Lines are indented by a tab, a few spaces or a column of eight: eight spaces are
// passed in one test, the rest one at a time.
bool holdsFieldAfterBlanks(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (end - p >= 8 && load8(p) == BLANKS) p += 8;
  for (; p < end; ++p)
    if (!isBlank(*p)) return *p != ';';
  return false;
}
