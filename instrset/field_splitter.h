// The lexical rule shared by source lines and INSTR.SET: up to five fields of up to
// 30 characters, separated by blanks (space or tab), ended by ";".
#pragma once

#include <string_view>

#include "base/assembler_state.h"

// False when the text holds no field; an empty text leaves `fields` untouched.
bool splitFields(std::string_view text, FieldList& fields);
// The fields of the text as upper-cased (letters a to z only), without changing it;
// `comment` gives where the text's first ";" stands, or its length without one.
bool splitUpperCasedFields(std::string_view text, FieldList& fields, std::size_t& comment);
// The same for a line of the source, which may be looked at past its length.
bool splitUpperCasedLine(const LineText& line, FieldList& fields, std::size_t& comment);
// True when a field comes before the first ";": the splitter would find one.
bool holdsFieldAfterBlanks(std::string_view text);
inline bool holdsField(std::string_view text) {
  if (text.empty()) return false;
  char first = text[0];
  if (first != ' ' && first != '\t') return first != ';';
  return holdsFieldAfterBlanks(text);
}
