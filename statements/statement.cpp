#include "statements/statement.h"

#include <string_view>

#include "instrset/instruction_set.h"

Statement classifyStatement(const FieldList& fields) {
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
