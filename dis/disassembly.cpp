#include "dis/disassembly.h"

#include <algorithm>
#include <cstring>

#include "base/fixed_text.h"
#include "base/number_text.h"
#include "instrset/instruction_set.h"

namespace {

constexpr int CALL_LOCATIONS[] = {0x7FE, 0x7FF};

bool inImage(const Disassembly& d, int location) {
  return location >= 0 && location < d.image.length && d.image.present[location];
}

// ---- tracing ----

// A pending start: its location, and the bank selection on the way there.
constexpr int SELECTION_SHIFT = 16;

// SEL MB0 and SEL MB1 choose the bank of the JMPs and CALLs after them.
uint8_t selectionAfter(const Disassembly& d, const Instruction& ins, uint8_t selected) {
  if (opcodeMnemonic(d.map, ins.opcode) != "SEL") return selected;
  std::string_view pattern = opcodePattern(d.map, ins.opcode);
  return pattern == "MB0" ? 1 : pattern == "MB1" ? 2 : selected;
}

void traceFrom(Disassembly& d, int pendingStart, int* pending, int& pendingCount) {
  int location = pendingStart & ((1 << SELECTION_SHIFT) - 1);
  uint8_t selected = static_cast<uint8_t>(pendingStart >> SELECTION_SHIFT);
  while (inImage(d, location) && !d.reached[location]) {
    if (d.extended) d.selected[location] = selected;
    Instruction ins = decodeAt(d, location);
    if (!ins.valid) return;
    d.reached[location] = true;
    if (d.extended) selected = selectionAfter(d, ins, selected);
    Flow flow = ins.form.flow;
    if (flow == Flow::JUMP || flow == Flow::CALL || flow == Flow::BRANCH) {
      if (inImage(d, ins.target) && !d.reached[ins.target] && pendingCount < EXTENDED_IMAGE_SIZE)
        pending[pendingCount++] = ins.target | selected << SELECTION_SHIFT;
    }
    if (flow == Flow::JUMP || flow == Flow::END) return;
    location += ins.form.length;
  }
}

// ---- laying out ----

bool insideInstruction(const Disassembly& d, int location) {
  return location > 0 && d.length[location - 1] == 2;
}

void writeAsData(Disassembly& d, int location, AsData why) {
  d.length[location] = 0;
  d.asData[location] = why;
}

bool isCall(const Instruction& ins) {
  return ins.opcode == CALL_OPCODE ||
         (ins.form.operand == OperandForm::PAGE_JUMP && ins.form.flow == Flow::CALL);
}

// The assembler reports a cell "14" at 07FE or 07FF of any instruction; with
// --extended only a CALL in the last two locations of a bank.
bool refusedAtCallLocation(const Disassembly& d, int location, const Instruction& ins) {
  if (d.extended) return isCall(ins) && location % BANK_SIZE >= BANK_SIZE - 2;
  for (int at : CALL_LOCATIONS) {
    if (location == at &&
        (ins.opcode == CALL_OPCODE ||
         (ins.form.operand == OperandForm::PAGE_JUMP && ins.form.flow == Flow::CALL)))
      return true;
    if (location + 1 == at && ins.form.length == 2 && ins.operand == CALL_OPCODE) return true;
  }
  return false;
}

void placeInstructions(Disassembly& d) {
  for (int location = 0; location < d.image.length;) {
    Instruction ins = decodeAt(d, location);
    bool wanted = d.linear ? ins.valid : d.reached[location] && ins.valid;
    if (!wanted) {
      ++location;
      continue;
    }
    int length = ins.form.length;
    if (!d.linear && length == 2 && d.reached[location + 1]) {
      writeAsData(d, location, AsData::OVERLAP);
      ++location;
      continue;
    }
    d.length[location] = static_cast<uint8_t>(length);
    if (refusedAtCallLocation(d, location, ins)) writeAsData(d, location, AsData::CALL_LOCATION);
    location += d.length[location] ? length : 1;
  }
}

// A JMP or CALL out of page 0 needs its label; a label inside another instruction
// makes that one data, which may free the place for others, until nothing changes.
void makeRoomForLabels(Disassembly& d) {
  for (bool changed = true; changed;) {
    changed = false;
    for (int location = 0; location < d.image.length; ++location) {
      if (d.length[location] == 0) continue;
      Instruction ins = decodeAt(d, location);
      if (!needsLabel(d, ins)) continue;
      int at = labelLocationFor(d, ins);
      if (at < 0) {
        writeAsData(d, location, AsData::NO_LABEL_PLACE);
        changed = true;
      } else if (insideInstruction(d, at)) {
        writeAsData(d, at - 1, AsData::OVERLAP);
        changed = true;
      }
    }
  }
}

// How many instructions want a label at each location: the ones that need it, and
// the ones that read better with it.
void countLabelUses(const Disassembly& d, int16_t* needed, int16_t* wanted) {
  for (int location = 0; location < d.image.length; ++location) {
    if (d.length[location] == 0) continue;
    Instruction ins = decodeAt(d, location);
    int at = labelLocationFor(d, ins);
    if (at < 0 || insideInstruction(d, at)) continue;
    if (needsLabel(d, ins)) {
      ++needed[at];
    } else {
      ++wanted[at];
    }
  }
}

// The 100 names go first to the targets that need them, the most used first, then to
// the others in address order. A JMP or CALL left without a name is written as data.
void nameTargets(Disassembly& d) {
  static int16_t needed[EXTENDED_IMAGE_SIZE], wanted[EXTENDED_IMAGE_SIZE];
  std::memset(needed, 0, sizeof needed);
  std::memset(wanted, 0, sizeof wanted);
  countLabelUses(d, needed, wanted);
  static int16_t order[EXTENDED_IMAGE_SIZE];
  // The extended language has no limit of names: every target gets its label.
  int names = d.extended ? EXTENDED_IMAGE_SIZE : MAX_NAMES;
  int count = 0;
  for (int at = 0; at < d.image.length; ++at)
    if (needed[at] > 0) order[count++] = static_cast<int16_t>(at);
  std::sort(order, order + count, [&](int16_t a, int16_t b) {
    return needed[a] != needed[b] ? needed[a] > needed[b] : a < b;
  });
  for (int i = 0; i < count && d.labelCount < names; ++i) {
    d.labelled[order[i]] = true;
    ++d.labelCount;
  }
  for (int location = 0; location < d.image.length; ++location) {
    if (d.length[location] == 0) continue;
    Instruction ins = decodeAt(d, location);
    int at = labelLocationFor(d, ins);
    if (needsLabel(d, ins) && (at < 0 || !d.labelled[at]))
      writeAsData(d, location, AsData::NO_NAME);
  }
  for (int at = 0; at < d.image.length && d.labelCount < names; ++at) {
    if (wanted[at] > 0 && !d.labelled[at] && !insideInstruction(d, at)) {
      d.labelled[at] = true;
      ++d.labelCount;
    }
  }
}

// A name that the set knows as a mnemonic would be read as that instruction.
bool nameClashes(const Disassembly& d, int location) {
  FixedText<7> name = labelName(d, location);
  return findMnemonic(makeText<FIELD_LENGTH>(textView(name))).first != 0;
}

// The first prefix whose names are no mnemonic of the set; a set that takes every one
// loses its labels.
void choosePrefix(Disassembly& d) {
  static const char* const PREFIXES[] = {"L", "LB", "LC", "LBL", "LOC"};
  for (const char* prefix : PREFIXES) {
    std::strcpy(d.labelPrefix, prefix);
    bool clash = false;
    for (int at = 0; at < d.image.length && !clash; ++at)
      clash = d.labelled[at] && nameClashes(d, at);
    if (!clash) return;
  }
  for (int at = 0; at < d.image.length; ++at) d.labelled[at] = false;
  d.labelCount = 0;
  for (int location = 0; location < d.image.length; ++location)
    if (d.length[location] != 0 && needsLabel(d, decodeAt(d, location)))
      writeAsData(d, location, AsData::NO_NAME);
}

// An address operand must find its own entry of the set, whatever text it is.
void checkOperands(Disassembly& d) {
  for (int location = 0; location < d.image.length; ++location) {
    if (d.length[location] == 0) continue;
    Instruction ins = decodeAt(d, location);
    if (ins.form.operand != OperandForm::ADDRESS) continue;
    FieldText operand = operandText(d, ins);
    InstructionMatch match = matchOperand(
        findMnemonic(makeText<FIELD_LENGTH>(opcodeMnemonic(d.map, ins.opcode))), operand);
    if (!match.found || match.index != ins.form.entry) writeAsData(d, location, AsData::OPERAND);
  }
}

}  // namespace

FixedText<7> labelName(const Disassembly& d, int location) {
  FixedText<7> name = makeText<7>(d.labelPrefix);
  appendChar(name, hexDigit((location >> 8) & 15));
  appendChar(name, hexDigit((location >> 4) & 15));
  appendChar(name, hexDigit(location & 15));
  return name;
}

FieldText operandText(const Disassembly& d, const Instruction& ins) {
  FieldText text{};
  OperandForm form = ins.form.operand;
  if (form == OperandForm::NONE) return text;
  if (form == OperandForm::FIXED || form == OperandForm::IMMEDIATE)
    setText(text, opcodePattern(d.map, ins.opcode));
  if (form == OperandForm::FIXED) return text;
  int at = ins.target >= 0 ? labelLocationFor(d, ins) : -1;
  if (at >= 0 && d.labelled[at]) {
    appendText(text, textView(labelName(d, at)));
  } else if (d.extended && ins.target >= 0) {
    // The extended language takes a target as the address it is, not as the low byte
    // in the operand's page; the suffix h reads as hex in any radix, and 0B11h is no
    // binary 0b11.
    appendText(text, textView(addressToHex(ins.target)));
    appendChar(text, 'h');
  } else {
    appendText(text, textView(twoHexDigits(ins.operand)));
  }
  return text;
}

Instruction decodeAt(const Disassembly& d, int location) {
  Instruction ins{};
  ins.target = -1;
  if (!inImage(d, location)) return ins;
  ins.opcode = d.image.bytes[location];
  ins.form = d.map.form[ins.opcode];
  if (ins.form.entry == 0) return ins;
  if (ins.form.length == 2) {
    if (!inImage(d, location + 1)) return ins;
    ins.operand = d.image.bytes[location + 1];
  }
  ins.valid = true;
  if (ins.form.flow == Flow::JUMP || ins.form.flow == Flow::CALL) {
    // The bank is the one a SEL MB before it selected, or else its own 2K half's.
    int selected = d.selected[location];
    int bank = selected == 0 ? location & BANK_SIZE : (selected - 1) * BANK_SIZE;
    ins.target = bank | (ins.opcode >> 5) << 8 | ins.operand;
  } else if (ins.form.flow == Flow::BRANCH) {
    ins.target = ((location + 1) & ~0xFF) | ins.operand;
  }
  return ins;
}

bool needsLabel(const Disassembly& d, const Instruction& ins) {
  // The extended language folds the page bits in for a number too.
  return !d.extended && ins.valid && ins.form.operand == OperandForm::PAGE_JUMP &&
         (ins.opcode >> 5) != 0;
}

namespace {

// With --extended a label stands only on a stored byte: a location of the image that
// is present. The assembler folds the page bits into JMP and CALL alone, so every
// other instruction may name a label too. A target that the image does not hold is
// written as its address: a label elsewhere would move with an edit.
int extendedLabelLocation(const Disassembly& d, const Instruction& ins) {
  return inImage(d, ins.target) ? ins.target : -1;
}

}  // namespace

int labelLocationFor(const Disassembly& d, const Instruction& ins) {
  if (!ins.valid || ins.target < 0) return -1;
  if (d.extended) return extendedLabelLocation(d, ins);
  if (ins.form.operand == OperandForm::PAGE_JUMP) {
    if (ins.target < d.image.length) return ins.target;
    // Past the image, the same bits 0 to 10 in the first half give the same bytes.
    int low = ins.target & 0x7FF;
    return needsLabel(d, ins) && low < d.image.length ? low : -1;
  }
  // The assembler folds page bits into an opcode 04 or 14 before a label: such an
  // instruction keeps a number.
  const FieldList& entry = state.instructionTable[ins.form.entry].fields;
  std::string_view opcode = textView(entry.field[3]);
  if (opcode == "04" || opcode == "14") return -1;
  // A label after a pattern must fit the operand field's 30 characters.
  if (ins.form.operand == OperandForm::IMMEDIATE &&
      entry.field[2].length + MAX_LABEL_LENGTH > FIELD_LENGTH)
    return -1;
  return ins.target < d.image.length ? ins.target : -1;
}

void traceCode(Disassembly& d) {
  static int pending[EXTENDED_IMAGE_SIZE + MAX_ENTRY_POINTS + 3];
  int pendingCount = 0;
  for (int vector : VECTORS) pending[pendingCount++] = vector;
  for (int i = 0; i < d.entryCount; ++i) pending[pendingCount++] = d.entryPoints[i];
  while (pendingCount > 0) {
    int start = pending[--pendingCount];
    traceFrom(d, start, pending, pendingCount);
  }
}

void layOutSource(Disassembly& d) {
  placeInstructions(d);
  makeRoomForLabels(d);
  nameTargets(d);
  choosePrefix(d);
  checkOperands(d);
}

void disassemble(Disassembly& d) {
  if (!d.linear) traceCode(d);
  layOutSource(d);
}
