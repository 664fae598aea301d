// What a statement is, decided once from its fields and passed down with its
// mnemonic's index record, so that no later step works it out again.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/assembler_state.h"
#include "base/text_helpers.h"
#include "instrset/field_splitter.h"
#include "instrset/instruction_set.h"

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
// Built into assembleStatement, which asks it of every statement.
inline Statement classifyStatement(const FieldList& fields) {
  std::string_view word = textView(fields.field[1]);
  if (word == "CONST") return Statement{StatementKind::CONSTANT, 0, nullptr};
  if (word == "ORG") return Statement{StatementKind::ORIGIN, 0, nullptr};
  if (word == "INCLUDE") return Statement{StatementKind::INCLUDE, 0, nullptr};
  const MnemonicRecord* mnemonic = &findMnemonic(fields.field[1]);
  int field = 1;
  if (mnemonic->first == 0) {
    field = 2;
    mnemonic = &findMnemonic(fields.field[2]);
  }
  StatementKind kind = isDataMnemonic(*mnemonic) ? StatementKind::DATA : StatementKind::INSTRUCTION;
  return Statement{kind, field, mnemonic};
}

// An include file's name is read whole from its line (upper-cased, as every field):
// cut to a field's 30 characters it would name another file.
inline LineText includeFileName(const LexedLine& lexed, std::string_view raw) {
  LineSpan span = lexed.span[2];
  return upperCase(raw.substr(span.start, span.length));
}
