#include "statements/strict_checks.h"

#include "base/diagnostics.h"
#include "base/source_places.h"
#include "instrset/instruction_set.h"
#include "statements/data_statement.h"
#include "statements/expressions.h"
#include "statements/symbol_table.h"

namespace {

int fieldCount(const FieldList& fields) {
  int n = 0;
  while (n < FIELD_COUNT && !isEmpty(fields.field[n + 1])) ++n;
  return n;
}

// How many fields the statement reads: CONST three, ORG and INCLUDE two, an
// instruction its mnemonic and operand field after an optional label.
int fieldsUsed(const FieldList& fields) {
  std::string_view word = textView(fields.field[1]);
  if (word == "CONST") return 3;
  if (word == "ORG" || word == "INCLUDE") return 2;
  return findMnemonic(fields.field[1]).first != 0 ? 2 : 3;
}

// "NAME, first in Line n" where n is the number of a statement.
LineText nameAndLine(const FieldText& name, std::string_view between, int32_t statement) {
  LineText detail = makeText<MAX_LINE>(textView(name));
  appendText(detail, between);
  appendDecimal(detail, statement, 0);
  return detail;
}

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

}  // namespace

void checkStatementFieldsStrictly(std::string_view codePart, std::string_view raw,
                                  const FieldList& fields) {
  if (isDataStatement(fields)) return;  // its items are read whole
  // The fields hold every character that is not a blank unless something was cut.
  std::size_t kept = 0, written = 0;
  for (int i = 1; i <= FIELD_COUNT; ++i) kept += fields.field[i].length;
  for (char c : codePart) written += (c != ' ' && c != '\t') ? 1 : 0;
  if (written > kept) reportError("Text beyond five fields of 30 characters>>> ", raw);
  int used = fieldsUsed(fields);
  if (fieldCount(fields) > used)
    reportError("Field not used>>> ", textView(fields.field[used + 1]));
}

void checkDirectiveComplete(const FieldList& fields, std::string_view raw) {
  if (!state.strictSwitch) return;
  bool constant = textView(fields.field[1]) == "CONST";
  if (fieldCount(fields) < (constant ? 3 : 2))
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
  if ((state.locationCounter + 1) / 256 != 0)
    reportError("Jump to a number outside page 0 >>> ", textView(written));
}
