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
#include "statements/statement.h"

// The label at the first byte, the items read from the line as written, the bytes
// stored as data cells, the listing lines. A statement that draws any report stores
// nothing, as a bad instruction.
void assembleDataStatement(const LexedLine& lexed, const Statement& statement,
                           const LineText& line);
