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
#include "base/text_helpers.h"
#include "instrset/field_splitter.h"

bool isDeclaredDataStatement(const FieldList& fields);
// Whether the word may be a data mnemonic: of a declared length and, when the set
// declares one of up to eight characters (DB), its very text.
inline bool mayBeDataMnemonic(const FieldText& word) {
  const DataMnemonics& data = state.dataMnemonics;
  if ((data.lengths >> word.length & 1u) == 0) return false;
  return data.count > 1 || word.length > 8 || fieldWord(word, 0) == data.firstHead;
}
// Its first field a data mnemonic, or its second after a label (a first field that
// is no mnemonic). Most statements are told apart without a call.
inline bool isDataStatement(const FieldList& fields) {
  if (mayBeDataMnemonic(fields.field[1]) || mayBeDataMnemonic(fields.field[2]))
    return isDeclaredDataStatement(fields);
  return false;
}

// The label at the first byte, the items read from the line as written, the bytes
// stored as data cells, the listing lines. A statement that draws any report stores
// nothing, as a bad instruction.
void assembleDataStatement(const LexedLine& lexed, const LineText& line);
