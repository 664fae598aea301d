#include "statements/encoding.h"

#include "base/diagnostics.h"
#include "base/text_helpers.h"
#include "instrset/instruction_set.h"
#include "platform/byte_scan.h"
#include "statements/expressions.h"
#include "statements/strict_checks.h"
#include "statements/symbol_table.h"

namespace {

bool isJumpMnemonic(const FieldText& mnemonic) {
  return textView(mnemonic) == "JMP" || textView(mnemonic) == "CALL";
}

// The operand of a matched entry: the immediate, or with a "$" pattern of length
// other than 1 the whole operand field (as in JNZ LOOP).
void encodeOperand(int index, const FieldText& operandField, const FieldText& immediate,
                   EncodedInstruction& result) {
  result.opcode = opcodeOf(index);
  if (!isEmpty(immediate)) result.operand = evaluateExpression(immediate);
  if (textView(patternOf(index)) == ANY_OPERAND && textView(lengthOf(index)) != "1") {
    result.operand = evaluateExpression(operandField);
    checkJumpTarget(result.operand, operandField);
  }
}

// A one-byte entry with an operand, or a two-byte entry without one, fails.
bool lengthRuleHolds(int index, EncodedInstruction& result) {
  std::string_view length = textView(lengthOf(index));
  if (length == "1" && !isEmpty(result.operand)) {
    finishErrorReport("Operand given to an instruction of one byte");
    return false;
  }
  return !(length == "2" && isEmpty(result.operand));
}

// The place of the first "#" in the field, or -1; eight bytes are looked at in one go,
// since most operand fields hold none.
int firstHash(const FieldText& field) {
  for (int k = 0; 8 * k < field.length; ++k) {
    uint64_t found = byteMarks(fieldWord(field, k), '#');  // the zeros past the end are no "#"
    if (found != 0) return 8 * k + firstMarkedByte(found);
  }
  return -1;
}

// Cuts the operand field after its first "#"; the text after it is the immediate.
void splitImmediate(FieldText& operandField, FieldText& immediate) {
  int hash = firstHash(operandField);
  clearText(immediate);
  if (hash < 0) return;
  setText(immediate, textView(operandField).substr(static_cast<std::size_t>(hash) + 1));
  operandField.length = static_cast<uint16_t>(hash + 1);
  if (immediate.length == 1 || immediate.length == 2) {
    bool valid =
        isHexDigit(immediate.bytes[0]) && (immediate.length == 1 || isHexDigit(immediate.bytes[1]));
    if (!valid) {
      // Quirk: "Character" with a capital, unlike the expression's report.
      reportError("Invalid constant Character >>> ", textView(immediate));
    }
  }
}

// JMP and CALL get 04 and 14; the object pass folds the target's page in.
void encodeJump(std::string_view mnemonic, const FieldText& operandField,
                EncodedInstruction& result) {
  setText(result.opcode, mnemonic == "JMP" ? "04" : "14");
  result.operand = evaluateExpression(operandField);
}

// Quirk: without a label there is no blank after ">>>".
void reportNoMatch(int mnemonicField, const FieldText& mnemonic, const FieldText& operandField) {
  if (mnemonicField == 1) {
    reportError("Syntax error >>>", textView(operandField));
    return;
  }
  // The mnemonic, three blanks and the operand: built where it fits, with nothing cleared.
  char detail[sizeof mnemonic.bytes + 3 + sizeof operandField.bytes];
  char* end = putText(putText(putText(detail, textView(mnemonic)), "   "), textView(operandField));
  reportError("Syntax error >>> ",
              std::string_view(detail, static_cast<std::size_t>(end - detail)));
}

}  // namespace

bool encodeInstruction(FieldList& fields, const Statement& statement, EncodedInstruction& result) {
  clearText(result.opcode);
  clearText(result.operand);
  const MnemonicRecord* known = statement.mnemonic;
  int mnemonicField = statement.mnemonicField;
  if (mnemonicField == 2) {
    checkLabelName(fields.field[1]);
    defineSymbol(fields.field[1], SymbolMode::DEFINE);
  }
  FieldText& mnemonic = fields.field[mnemonicField];
  FieldText& operandField = fields.field[mnemonicField + 1];
  FieldText& immediate = fields.field[mnemonicField + 2];
  splitImmediate(operandField, immediate);
  int index = 0;  // the entry of the length rule; 0 when the table has none
  if (isJumpMnemonic(mnemonic)) {
    encodeJump(textView(mnemonic), operandField, result);
    index = known->first;  // the mnemonic's first entry, whatever its pattern
  } else {
    InstructionMatch match = matchOperand(*known, operandField);
    if (!match.found) {
      reportNoMatch(mnemonicField, mnemonic, operandField);
      return false;
    }
    index = match.index;
    encodeOperand(index, operandField, immediate, result);
  }
  if (result.operand.length == 1) {
    result.operand.bytes[1] = result.operand.bytes[0];
    result.operand.bytes[0] = '0';
    result.operand.length = 2;
  }
  // A label before JMP or CALL that the table lacks fails only now, so its listing
  // line shows the widened operand like every other.
  if (index == 0) return false;
  return lengthRuleHolds(index, result);
}
