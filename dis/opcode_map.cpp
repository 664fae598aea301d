#include "dis/opcode_map.h"

#include "base/fixed_text.h"
#include "base/number_text.h"
#include "instrset/instruction_set.h"

namespace {

std::string_view field(int entry, int number) {
  return textView(state.instructionTable[entry].fields.field[number]);
}

bool holdsLowerCase(std::string_view text) {
  for (char c : text)
    if (c >= 'a' && c <= 'z') return true;
  return false;
}

// Two upper-case hex digits, as the assembler copies them into the code; -1 else.
int opcodeValue(std::string_view text) {
  if (text.size() != 2 || !isHexDigit(text[0]) || !isHexDigit(text[1])) return -1;
  return hexValue(text[0]) * 16 + hexValue(text[1]);
}

bool isDirective(std::string_view word) {
  return word == "CONST" || word == "ORG" || word == "INCLUDE";
}

// The entry that the assembler takes for this mnemonic and operand text.
int entryFor(std::string_view mnemonic, std::string_view operand) {
  InstructionMatch match =
      matchOperand(findMnemonic(makeText<FIELD_LENGTH>(mnemonic)), makeText<FIELD_LENGTH>(operand));
  return match.found ? match.index : 0;
}

// How a source writes entry i so that the assembler takes this very entry and stores
// its opcode and as many bytes as the decoder reads; false when it cannot be written.
bool writableForm(int i, OpcodeForm& form) {
  std::string_view mnemonic = field(i, 1), pattern = field(i, 2), length = field(i, 4);
  form = OpcodeForm{static_cast<int16_t>(i), 1, OperandForm::FIXED, Flow::NEXT};
  std::size_t hash = pattern.find('#');
  if (pattern.empty()) {
    // The mnemonic alone takes its first entry, and no second byte may be wanted.
    if (entryFor(mnemonic, "") != i || length == "2") return false;
    form.operand = OperandForm::NONE;
  } else if (hash != std::string_view::npos) {
    // The operand is cut at its first "#": only a pattern that ends there is found.
    // The operand field keeps 30 characters: room for the pattern and two hex digits.
    if (hash + 1 != pattern.size() || pattern.size() + 2 > FIELD_LENGTH ||
        entryFor(mnemonic, pattern) != i || length == "1")
      return false;
    form.operand = OperandForm::IMMEDIATE;
    form.length = 2;
  } else if (pattern == ANY_OPERAND && length != "1") {
    // Which entry an address operand finds is checked on the operand written.
    form.operand = OperandForm::ADDRESS;
    form.length = 2;
  } else {
    if (entryFor(mnemonic, pattern) != i || length == "2") return false;
  }
  return true;
}

Flow flowOf(std::string_view mnemonic, const OpcodeForm& form) {
  if (mnemonic == "RET" || mnemonic == "RETR" || mnemonic == "JMPP") return Flow::END;
  if (form.operand == OperandForm::ADDRESS) return Flow::BRANCH;
  if (mnemonic == "DJNZ" && form.operand == OperandForm::IMMEDIATE) return Flow::BRANCH;
  return Flow::NEXT;
}

// JMP and CALL are written by the assembler itself, as 04 or 14 with the page folded
// in; the first entry of the mnemonic decides only whether an operand is allowed.
void claimPageJumps(OpcodeMap& map, int i, int low, Flow flow) {
  if (field(entryFor(field(i, 1), ""), 4) == "1") return;
  for (int page = 0; page < 8; ++page) {
    OpcodeForm& form = map.form[page * 32 + low];
    if (form.entry == 0)
      form = OpcodeForm{static_cast<int16_t>(i), 2, OperandForm::PAGE_JUMP, flow};
  }
}

}  // namespace

void buildOpcodeMap(OpcodeMap& map) {
  map = OpcodeMap{};
  bool jumpsClaimed = false, callsClaimed = false;
  for (int i = 1; i <= state.instructionCount; ++i) {
    std::string_view mnemonic = field(i, 1), pattern = field(i, 2), opcode = field(i, 3);
    if (mnemonic.empty() || holdsLowerCase(mnemonic) || isDirective(mnemonic)) continue;
    // A mnemonic that the set declares (DB DATA) is never an instruction.
    const MnemonicRecord& record = findMnemonic(state.instructionTable[i].fields.field[1]);
    if (record.kind != static_cast<uint8_t>(DeclaredKind::INSTRUCTION)) {
      if (isDataMnemonic(record) && map.dataEntry == 0) map.dataEntry = static_cast<int16_t>(i);
      continue;
    }
    if (mnemonic == "JMP" || mnemonic == "CALL") {
      bool& claimed = mnemonic == "JMP" ? jumpsClaimed : callsClaimed;
      if (!claimed)
        claimPageJumps(map, i, mnemonic == "JMP" ? JUMP_OPCODE : CALL_OPCODE,
                       mnemonic == "JMP" ? Flow::JUMP : Flow::CALL);
      claimed = true;
      continue;
    }
    // Guard lines, written in lower case, are never matched by a source.
    if (holdsLowerCase(pattern)) continue;
    int value = opcodeValue(opcode);
    if (value < 0 || map.form[value].entry != 0) continue;
    OpcodeForm form;
    if (!writableForm(i, form)) continue;
    form.flow = flowOf(mnemonic, form);
    map.form[value] = form;
  }
}

std::string_view opcodeMnemonic(const OpcodeMap& map, int opcode) {
  return field(map.form[opcode].entry, 1);
}
std::string_view opcodePattern(const OpcodeMap& map, int opcode) {
  return field(map.form[opcode].entry, 2);
}
std::string_view dataMnemonic(const OpcodeMap& map) { return field(map.dataEntry, 1); }
