// The data statement, for a mnemonic that the instruction set declares as data (the
// shipped sets declare DB):
//
//     [label] DB item[,item]...
//
// An item is one byte, an expression as immediate data takes it (a label gives its
// low byte), or a text in double quotes, one byte for each character, its case,
// blanks and ";" kept and "" standing for one quote.
#pragma once

#include "base/assembler_state.h"
#include "base/fixed_text.h"

bool isDeclaredDataStatement(const FieldList& fields);
// Its first field a data mnemonic, or its second after a label (a first field that
// is no mnemonic). A set without a data entry costs one test.
inline bool isDataStatement(const FieldList& fields) {
  uint32_t lengths = state.dataMnemonics.lengths;
  if (((lengths >> fields.field[1].length) | (lengths >> fields.field[2].length)) & 1u)
    return isDeclaredDataStatement(fields);
  return false;
}

// The label at the first byte, the items read from the line as written, the bytes
// stored as data cells, the listing lines. A statement that draws any report stores
// nothing, as a bad instruction.
void assembleDataStatement(const FieldList& fields, const LineText& line);
