// What a statement is, decided once from its fields and passed down with its
// mnemonic's index record, so that no later step works it out again.
#pragma once

#include <cstdint>

#include "base/assembler_state.h"

enum class StatementKind : uint8_t { CONSTANT, ORIGIN, INCLUDE, DATA, INSTRUCTION };

struct Statement {
  StatementKind kind;
  // For DATA and INSTRUCTION: the field of the mnemonic, 1, or 2 after a label, and
  // its index record (a free one, whose first entry is 0, when the table has none).
  int mnemonicField;
  const MnemonicRecord* mnemonic;
};

// The directive words count only in field 1. Any other statement's mnemonic is field
// 1 when the table has it and field 2 otherwise, after a label; it is a data
// statement when the set declares that mnemonic so. Quirk: a JMP or CALL that the
// table lacks is a label, as any other unknown first field.
Statement classifyStatement(const FieldList& fields);
