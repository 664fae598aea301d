// One statement's fields become an opcode cell and, for a two-byte instruction, an
// operand cell.
#pragma once

#include "base/assembler_state.h"

struct EncodedInstruction {
  FieldText opcode;   // only its first two characters are stored
  FieldText operand;  // empty for a one-byte instruction
};

// True when the statement gives cells to store. The fields are changed in place.
bool encodeInstruction(FieldList& fields, EncodedInstruction& result);
// The same, given the index record of field 1 (findMnemonic), looked up once.
bool encodeInstruction(FieldList& fields, const MnemonicRecord& first, EncodedInstruction& result);
