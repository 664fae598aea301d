// The lexer: the one lexical rule of source lines and INSTR.SET. A line holds up to
// five fields of up to 30 characters, separated by blanks (space or tab) and ended by
// ";". Each field comes with its span, where it stands in the line as written, so
// that a statement that reads its line in another way (the data statement's items)
// starts where the rule says, and a second set of token rules can work over the same
// line and give its tokens the same kind of place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/assembler_state.h"
#include "platform/byte_scan.h"

// A stretch of a line as written (before any upper-casing): its first byte and its
// length there.
struct LineSpan {
  uint16_t start;
  uint16_t length;  // all of a field, also past the 30 characters it keeps
};

// A line as the lexer cuts it.
struct LexedLine {
  FieldList fields;                // of a source line upper-cased; empty past `count`
  LineSpan span[FIELD_COUNT + 1];  // field n's span (index 0 unused); {0, 0} past `count`
  int count;                       // the fields found, 0 to 5
  uint16_t comment;                // where the first ";" stands, or the line's length
  // Where the text past the fifth field begins: a sixth field, which the rule drops.
  // `comment` when there is none.
  uint16_t rest;
};

// The blank of the rule, for the readers of a line's other texts.
inline bool isBlank(char c) { return c == ' ' || c == '\t'; }
inline std::size_t skipBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && isBlank(text[at])) ++at;
  return at;
}
inline std::string_view withoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The rule: a field is a run of characters that are neither blanks nor ";", of which
// the first 30 are kept. A run of blanks is one separator, ";" ends the scan wherever
// it stands, and once the fifth field is stored the rest of the text is dropped. The
// fields keep the text's case. False when the text holds no field.
bool lexFields(std::string_view text, LexedLine& line);
// The rule's fields alone (INSTR.SET). An empty text leaves `fields` untouched.
bool splitFields(std::string_view text, FieldList& fields);
// True when the rule would find a field in the text: its first character that is
// not a blank is no ";". Asked of every source line, so expanded where it is asked;
// lines are often indented by a column of eight spaces, passed in one step.
inline bool holdsField(std::string_view text) {
  std::size_t at = 0;
  while (text.size() - at >= 8 && loadWord(text.data() + at) == everyByte(' ')) at += 8;
  for (; at < text.size(); ++at) {
    char c = text[at];
    if (c != ' ' && c != '\t') return c != ';';
  }
  return false;
}
// A source line cut as lexFields cuts its upper-cased text (letters a to z only),
// without changing the line: the short path of every statement.
bool lexSourceLine(const LineText& line, LexedLine& lexed);
// A set line's fields as splitFields gives them, by the same short path: the read of
// every line of INSTR.SET.
bool splitSetLine(const LineText& line, FieldList& fields);
