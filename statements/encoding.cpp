#include "statements/encoding.h"

#include "base/diagnostics.h"
#include "instrset/instruction_set.h"
#include "statements/expressions.h"
#include "statements/symbol_table.h"

namespace {

bool isJumpMnemonic(const FieldText& mnemonic) {
  return textView(mnemonic) == "JMP" || textView(mnemonic) == "CALL";
}

const FieldList& entry(int index) { return state.instructionTable[index].fields; }

// The operand of a matched entry: the immediate, or with a "$" pattern of length
// other than 1 the whole operand field (as in JNZ LOOP).
void encodeOperand(int index, const FieldText& operandField, const FieldText& immediate,
                   EncodedInstruction& result) {
  result.opcode = entry(index).field[3];
  if (!isEmpty(immediate)) result.operand = evaluateExpression(textView(immediate));
  if (textView(entry(index).field[2]) == ANY_OPERAND && textView(entry(index).field[4]) != "1") {
    result.operand = evaluateExpression(textView(operandField));
  }
}

// A one-byte entry with an operand, or a two-byte entry without one, fails.
bool lengthRuleHolds(int index, EncodedInstruction& result) {
  std::string_view length = textView(entry(index).field[4]);
  if (length == "1" && !isEmpty(result.operand)) {
    finishErrorReport();
    return false;
  }
  return !(length == "2" && isEmpty(result.operand));
}

// Cuts the operand field after its first "#"; the text after it is the immediate.
void splitImmediate(FieldText& operandField, FieldText& immediate) {
  std::string_view text = textView(operandField);
  std::size_t hash = text.find('#');
  clearText(immediate);
  if (hash == std::string_view::npos) return;
  setText(immediate, text.substr(hash + 1));
  operandField.length = static_cast<uint16_t>(hash + 1);
  if (immediate.length == 1 || immediate.length == 2) {
    bool valid = isHexDigit(immediate.bytes[0]) &&
                 (immediate.length == 1 || isHexDigit(immediate.bytes[1]));
    if (!valid) {
      // Quirk: "Character" with a capital, unlike the expression's report.
      reportError("Invalid constant Character >>> ", textView(immediate));
    }
  }
}

// JMP and CALL get 04 and 14; the object pass folds the target's page in.
void encodeJump(std::string_view mnemonic, std::string_view operandField,
                EncodedInstruction& result) {
  setText(result.opcode, mnemonic == "JMP" ? "04" : "14");
  result.operand = evaluateExpression(operandField);
}

}  // namespace

bool encodeInstruction(FieldList& fields, EncodedInstruction& result) {
  clearText(result.opcode);
  clearText(result.operand);
  InstructionMatch asMnemonic = matchInstruction(textView(fields.field[1]), "");
  // Without a label the mnemonic is field 1; with one, field 2. Quirk: a JMP or CALL
  // that the table lacks is a label, as any other unknown first field.
  int m = asMnemonic.found ? 1 : 2;
  if (m == 2) defineSymbol(textView(fields.field[1]), SymbolMode::DEFINE);
  FieldText& mnemonic = fields.field[m];
  FieldText& operandField = fields.field[m + 1];
  FieldText& immediate = fields.field[m + 2];
  splitImmediate(operandField, immediate);
  int index = 0;  // the entry of the length rule; 0 when the table has none
  if (isJumpMnemonic(mnemonic)) {
    encodeJump(textView(mnemonic), textView(operandField), result);
    InstructionMatch first = m == 1 ? asMnemonic : matchInstruction(textView(mnemonic), "");
    if (first.found) index = first.index;
  } else {
    InstructionMatch match = matchInstruction(textView(mnemonic), textView(operandField));
    if (!match.found) {
      // Quirk: without a label there is no blank after ">>>", as in the original.
      if (m == 1) {
        reportError("Syntax error >>>", textView(operandField));
      } else {
        LineText detail = makeText<MAX_LINE>(textView(mnemonic));
        appendText(detail, "   ");
        appendText(detail, textView(operandField));
        reportError("Syntax error >>> ", textView(detail));
      }
      return false;
    }
    index = match.index;
    encodeOperand(index, operandField, immediate, result);
  }
  if (result.operand.length == 1) {
    FieldText widened = makeText<FIELD_LENGTH>("0");
    appendText(widened, textView(result.operand));
    result.operand = widened;
  }
  // A label before JMP or CALL that the table lacks fails only now, so its listing
  // line shows the widened operand like every other.
  if (index == 0) return false;
  return lengthRuleHolds(index, result);
}
