// The lexical rule shared by source lines and INSTR.SET: up to five fields of up to
// 30 characters, separated by blanks (space or tab), ended by ";".
#pragma once

#include <cstddef>
#include <string_view>

#include "base/assembler_state.h"
#include "platform/byte_scan.h"

// False when the text holds no field; an empty text leaves `fields` untouched.
bool splitFields(std::string_view text, FieldList& fields);
// True when the splitter would find a field in the text: its first character that is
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
// The fields of a source line as its upper-cased text (letters a to z only) gives
// them, without changing the line; `comment` gives where its first ";" stands, or
// its length without one.
bool splitUpperCasedLine(const LineText& line, FieldList& fields, std::size_t& comment);
