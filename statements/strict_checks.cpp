#include "statements/strict_checks.h"

#include "base/diagnostics.h"
#include "base/source_places.h"
#include "statements/expressions.h"
#include "statements/symbol_table.h"

namespace {

// How many fields the statement reads: CONST three, ORG and INCLUDE two, an
// instruction its mnemonic and operand field after an optional label.
int fieldsUsed(const Statement& statement) {
  switch (statement.kind) {
    case StatementKind::CONSTANT: return 3;
    case StatementKind::ORIGIN:
    case StatementKind::INCLUDE: return 2;
    default: return statement.mnemonicField + 1;
  }
}

// "NAME, first in Line n" where n is the number of a statement.
LineText nameAndLine(const FieldText& name, std::string_view between, int32_t statement) {
  LineText detail = makeText<MAX_LINE>(textView(name));
  appendText(detail, between);
  appendDecimal(detail, statement, 0);
  return detail;
}

// evaluateExpression returns a term of one or two characters as written, without a lookup, so such
// a name is never found. An empty name is passed over.
void reportTooShort(const FieldText& name) {
  if (name.length >= 1 && name.length <= 2)
    reportError("Name too short to be an operand: ", textView(name));
}

void reportDefinedAgain(int index, const FieldText& name) {
  const SymbolHistory& first = state.symbolHistories.symbol[index];
  reportError("Name defined again: ",
              textView(nameAndLine(name, ", first in Line ", first.definedStatement)));
  LineText note = makeText<MAX_LINE>(textView(name));
  appendText(note, " first defined here");
  echoReportAt(first.definedAt, ReportKind::NOTE, textView(note));
}

// An include file's name is read whole, so only its other fields can be cut.
bool isCut(const LexedLine& lexed, const Statement& statement, int field) {
  if (statement.kind == StatementKind::INCLUDE && field == 2) return false;
  return lexed.span[field].length > FIELD_LENGTH;
}

}  // namespace

void checkStatementFieldsStrictly(const LexedLine& lexed, const Statement& statement,
                                  std::string_view raw) {
  bool cut = lexed.rest < lexed.comment;  // a sixth field
  for (int i = 1; i <= lexed.count; ++i) cut = cut || isCut(lexed, statement, i);
  if (cut) reportError("Text beyond five fields of 30 characters>>> ", raw);
  int used = fieldsUsed(statement);
  if (lexed.count > used) reportError("Field not used>>> ", textView(lexed.fields.field[used + 1]));
}

void checkDirectiveComplete(const LexedLine& lexed, std::string_view raw) {
  if (!state.strictSwitch) return;
  bool constant = textView(lexed.fields.field[1]) == "CONST";
  if (lexed.count < (constant ? 3 : 2))
    reportError(constant ? "CONST without a value>>> " : "ORG without an address>>> ", raw);
}

void checkConstantName(const FieldText& name) {
  if (!state.strictSwitch) return;
  reportTooShort(name);
  SymbolLookup known = findSymbol(name);
  if (!known.found) return;
  const SymbolHistory& first = state.symbolHistories.symbol[known.index];
  if (first.definedStatement != 0) {
    reportDefinedAgain(known.index, name);
  } else {
    reportError("Constant defined after its first use: ",
                textView(nameAndLine(name, ", used in Line ", first.firstSeenStatement)));
  }
}

void checkLabelNameStrictly(const FieldText& name) {
  reportTooShort(name);
  SymbolLookup known = findSymbol(name);
  if (known.found && state.symbolHistories.symbol[known.index].definedStatement != 0)
    reportDefinedAgain(known.index, name);
}

void checkOrigin(int address, const FieldText& written) {
  if (!state.strictSwitch || address == state.locationCounter) return;
  FixedText<64> message = makeText<64>("ORG address differs from the location ");
  appendText(message, textView(addressToHex(state.locationCounter)));
  appendText(message, " >>> ");
  reportError(textView(message), textView(written));
}

void checkJumpTargetStrictly(const FieldText& operand, const FieldText& written) {
  if (isEmpty(operand) || operand.bytes[0] == '^') return;
  // The page is that of the operand byte, one past the opcode: an instruction at 0FE gives 255 /
  // 256 = 0 and passes, one at 0FF gives 256 / 256 = 1 and is reported.
  if ((state.locationCounter + 1) / 256 != 0)
    reportError("Jump to a number outside page 0 >>> ", textView(written));
}
