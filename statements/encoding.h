// One statement's fields become an opcode cell and, for a two-byte instruction, an
// operand cell.
#pragma once

#include "base/assembler_state.h"

struct EncodedInstruction {
  FieldText opcode;   // only its first two characters are stored
  FieldText operand;  // empty for a one-byte instruction
};

// Cuts the operand field after its first "#"; the text after it is the immediate.
void splitImmediate(FieldText& operandField, FieldText& immediate);
void encodeJump(std::string_view mnemonic, std::string_view operandField,
                EncodedInstruction& result);
// True when the statement gives cells to store. The fields are changed in place.
bool encodeInstruction(FieldList& fields, EncodedInstruction& result);
