// One statement's fields become an opcode cell and, for a two-byte instruction, an
// operand cell.
#pragma once

#include "base/assembler_state.h"
#include "statements/statement.h"

struct EncodedInstruction {
  FieldText opcode;   // only its first two characters are stored
  FieldText operand;  // empty for a one-byte instruction
};

// True when the instruction statement gives cells to store. The fields are changed in
// place.
bool encodeInstruction(FieldList& fields, const Statement& statement, EncodedInstruction& result);
