// With --strict, what would assemble silently to something other than what was
// written is a counted error of its own. Each check does nothing without --strict,
// and none changes what the statement assembles to. The checks that run for most
// statements test the option where they are called.
#pragma once

#include <string_view>

#include "base/assembler_state.h"
#include "instrset/field_splitter.h"
#include "statements/statement.h"

// Text the fields cannot keep (a field longer than 30 characters, a sixth field) and
// fields after the last one the statement uses; `raw` is the whole line as read. Not
// for a data statement, whose items are read whole.
void checkStatementFieldsStrictly(const LexedLine& lexed, const Statement& statement,
                                  std::string_view raw);
inline void checkStatementFields(const LexedLine& lexed, const Statement& statement,
                                 std::string_view raw) {
  if (state.strictSwitch) checkStatementFieldsStrictly(lexed, statement, raw);
}
// CONST or ORG without its value or address.
void checkDirectiveComplete(const LexedLine& lexed, std::string_view raw);
// A CONST of a name that is already in the table (used or defined) or that no
// operand can reach.
void checkConstantName(const FieldText& name);
// A label of a name defined before, or one that no operand can reach.
void checkLabelNameStrictly(const FieldText& name);
inline void checkLabelName(const FieldText& name) {
  if (state.strictSwitch) checkLabelNameStrictly(name);
}
// An ORG whose address is not where the next byte goes.
void checkOrigin(int address, const FieldText& written);
// A "$" operand that is a number: a conditional jump keeps its page, so outside page 0
// it does not go to the address written.
void checkJumpTargetStrictly(const FieldText& operand, const FieldText& written);
inline void checkJumpTarget(const FieldText& operand, const FieldText& written) {
  if (state.strictSwitch) checkJumpTargetStrictly(operand, written);
}
