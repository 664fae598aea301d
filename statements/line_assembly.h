// The first phase for one source line: comment, directives, instruction, code cells
// and the temporary listing line.
#pragma once

#include "base/assembler_state.h"
#include "base/checked_files.h"
#include "base/fixed_text.h"

// Quirk: a listing line keeps only the first 100 characters of a comment, the ";"
// included.
constexpr std::size_t COMMENT_LENGTH = 100;

// Every line of the temporary listing is written through here, and counted, so that
// the work file knows each data line by its number.
inline void listLine(std::string_view text) {
  writeFileLine(state.listingFile, text);
  ++state.listing.written;
}

// Assembles one line of the source or the include file: polls the abort key, lists
// the line with -W, carries out CONST, ORG and INCLUDE, stores an instruction's cells.
void assembleLine(const LineText& line);
// Whether `cells` more cells fit in the code image; the first statement that does not
// fit is reported.
bool roomInCodeImage(int cells);
