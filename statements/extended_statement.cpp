#include "statements/extended_statement.h"

#include <bit>

#include "base/diagnostics.h"
#include "base/text_helpers.h"
#include "instrset/field_splitter.h"
#include "instrset/instruction_set.h"
#include "platform/byte_scan.h"
#include "statements/expressions.h"
#include "statements/extended_symbols.h"

static_assert(EXTENDED_LOCATIONS == EXTENDED_IMAGE_SIZE, "one cell for each location");

namespace {

bool isBlankCharacter(char c) { return c == ' ' || c == '\t'; }

// The characters that may stand in a number or a name: a blank between two of them
// separates two terms.
bool isTermCharacter(char c) {
  return isNameCharacter(c) || c == '$' || c == '\'' || c == '%' || c == '.';
}

// Past the quote that closes the one at `at` ('' stands for a quote inside), or the
// end of the text.
std::size_t pastQuote(std::string_view text, std::size_t at) {
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] != '\'') continue;
    if (i + 1 < text.size() && text[i + 1] == '\'') {
      ++i;
      continue;
    }
    return i + 1;
  }
  return text.size();
}

// The place of the first "#" in a field without quotes, or -1. The field's 30 bytes
// are looked at as two blocks, bytes 0 to 15 and 14 to 29, and those past its length
// are dropped from what they find.
int hashInField(const FieldText& field) {
  static_assert(FIELD_LENGTH == 30, "two blocks of sixteen hold a field");
  unsigned found =
      equalBits(loadBlock(field.bytes), '#') | equalBits(loadBlock(field.bytes + 14), '#') << 14;
  found &= (1u << field.length) - 1;
  return found == 0 ? -1 : std::countr_zero(found);
}

// The first "#" outside quotes, or npos.
std::size_t firstHash(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\'') {
      i = pastQuote(text, i);
    } else if (text[i] == '#') {
      return i;
    } else {
      ++i;
    }
  }
  return std::string_view::npos;
}

std::string_view lastPart(std::string_view text, std::size_t from) {
  return from < text.size() ? text.substr(from) : std::string_view{};
}

// --- Values that wait --------------------------------------------------------------

// Kept for the second phase; false when there is no room left (reported once).
bool addWaiting(WaitingUse use, int32_t target, int32_t location, std::string_view text,
                int onlyName = 0) {
  ExtendedState& extended = state.extended;
  if (extended.waitingCount >= MAX_WAITING ||
      extended.waitingTextUsed + text.size() > WAITING_TEXT_ROOM) {
    if (!extended.waitingFullReported) reportError("Too many values wait for later names");
    extended.waitingFullReported = true;
    return false;
  }
  WaitingExpression& w = extended.waiting[++extended.waitingCount];
  w = WaitingExpression{use,
                        static_cast<uint8_t>(extended.decimalNumbers ? 10 : 16),
                        target,
                        location,
                        state.lineCounter,
                        state.places.current,
                        extended.waitingTextUsed,
                        static_cast<uint16_t>(text.size()),
                        static_cast<uint16_t>(onlyName),
                        static_cast<uint16_t>(extended.scope)};
  for (char c : text) extended.waitingText[extended.waitingTextUsed++] = c;
  return true;
}

std::string_view waitingText(const WaitingExpression& w) {
  return std::string_view(state.extended.waitingText + w.textStart, w.textLength);
}

void reportAtAddress(std::string_view before, int address, std::string_view after) {
  FixedText<80> message = makeText<80>(before);
  appendText(message, textView(addressToHex(address)));
  appendText(message, after);
  reportError(textView(message));
}

CodeCell byteCell(int32_t value) { return byteToHex(value & 0xFF); }

// The byte of a value at the operand byte `location`, by the rule of its use; the
// value's low byte after any report, so that the statement keeps its size.
CodeCell settledByte(WaitingUse use, const ExtendedValue& v, int32_t location,
                     std::string_view text) {
  switch (use) {
    case WaitingUse::IMMEDIATE:
      if (v.address) {
        if (v.value / 256 != location / 256)
          reportError("Immediate value from a label in another page, take LOW() >>> ", text);
        break;
      }
      [[fallthrough]];
    case WaitingUse::DATA:
      // A data item that is a label gives its low byte, wherever the label lies.
      if (!v.address && (v.value < -128 || v.value > 255))
        reportError("Value does not fit a byte >>> ", text);
      break;
    case WaitingUse::PAGE_TARGET:
      if (v.value < 0 || v.value / 256 != location / 256)
        reportAtAddress("Conditional jump at ", location - 1, " cannot reach destination");
      break;
    case WaitingUse::LONG_TARGET:
      if (v.value < 0 || v.value >= EXTENDED_IMAGE_SIZE)
        reportError("Jump target beyond 0FFF >>> ", text);
      break;
    case WaitingUse::CONSTANT: break;
  }
  return byteCell(v.value);
}

// JMP and CALL hold bits 8 to 10 of their target in the opcode's top three bits.
void foldTargetPage(CodeCell& opcode, int32_t target) {
  if (opcode.length != 2 || !isHexDigit(opcode.bytes[0]) || !isHexDigit(opcode.bytes[1])) return;
  int value = 16 * hexValue(opcode.bytes[0]) + hexValue(opcode.bytes[1]);
  opcode = byteToHex((value & 0x1F) | ((target >> 8) & 7) << 5);
}

// --- Instructions ------------------------------------------------------------------

// Whether the mnemonic's only form that begins with `prefix` (up to and with a comma)
// is the immediate one, prefix and "#": then the "#" may be left out (DJNZ R0,LOOP).
bool onlyImmediateForm(const FieldText& mnemonic, std::string_view prefix) {
  bool immediate = false;
  for (int i = 1; i <= state.instructionCount; ++i) {
    const FieldList& entry = state.instructionTable[i].fields;
    if (textView(entry.field[1]) != textView(mnemonic)) continue;
    std::string_view pattern = textView(entry.field[2]);
    if (pattern.substr(0, prefix.size()) != prefix) continue;
    if (pattern.size() != prefix.size() + 1 || pattern.back() != '#') return false;
    immediate = true;
  }
  return immediate;
}

bool isJump(const FieldText& mnemonic) {
  return fieldIsWord(mnemonic, "JMP") || fieldIsWord(mnemonic, "CALL");
}

constexpr int LEGACY_REFERENCES = 100;  // the entries that a cell of the old form names

// A label alone waits as well, so that its cell shows the reference as the program's
// own language has it; the second phase settles it by the same rules.
bool waits(const ExtendedValue& v, int name) {
  return !v.known || (name != 0 && extendedSymbol(name).kind == NameKind::LABEL);
}

CodeCell waitingCell(int name) {
  CodeCell cell = WAITING_CELL;
  if (name >= 1 && name <= LEGACY_REFERENCES) cell.bytes[1] = static_cast<char>(32 + name);
  return cell;
}

// The operand cell of a value: its byte now, or the waiting cell.
// A cell's text as a code text, its two bytes put in place.
void putCell(FieldText& text, const CodeCell& cell) {
  text.bytes[0] = cell.bytes[0];
  text.bytes[1] = cell.bytes[1];
  text.length = cell.length;
}

void encodeValue(WaitingUse use, std::string_view text, EncodedInstruction& result) {
  int32_t location = state.locationCounter;
  ExtendedValue v{};
  if (!evaluateExtendedExpression(text, statementContext(UnknownNames::WAIT), v)) {
    putCell(result.operand, byteCell(0));
    return;
  }
  if (waits(v, v.onlyName)) {
    putCell(result.operand, waitingCell(v.onlyName));
    addWaiting(use, location + 2, location, text, v.onlyName);
    return;
  }
  putCell(result.operand, settledByte(use, v, location + 1, text));
  if (use != WaitingUse::LONG_TARGET) return;
  CodeCell opcode = makeText<2>(textView(result.opcode));
  foldTargetPage(opcode, v.value);
  putCell(result.opcode, opcode);
  // A statement at 1000 has no cell (it is refused as too large): nothing to note.
  if (location < EXTENDED_LOCATIONS)
    state.extended.longTarget[location + 1] = static_cast<int16_t>(v.value);
}

}  // namespace

std::size_t extendedCodeEnd(std::string_view raw, std::size_t from) {
  for (std::size_t i = from; i < raw.size();) {
    if (raw[i] == ';') return i;
    if (raw[i] == '\'') {
      i = pastQuote(raw, i);
    } else if (raw[i] == '"') {
      std::size_t close = raw.find('"', i + 1);
      i = close == std::string_view::npos ? raw.size() : close + 1;
    } else {
      ++i;
    }
  }
  return raw.size();
}

std::size_t extendedItemEnd(std::string_view raw, std::size_t from) {
  std::size_t i = from;
  while (i < raw.size() && raw[i] != ',' && raw[i] != ';')
    i = raw[i] == '\'' ? pastQuote(raw, i) : i + 1;
  return i;
}

LineText unquoted(const LineText& text) {
  std::string_view view = textView(text);
  if (view.size() < 2 || view.front() != '"' || view.back() != '"') return text;
  return makeText<MAX_LINE>(view.substr(1, view.size() - 2));
}

FieldText withoutColon(const FieldText& field) {
  FieldText name = field;
  if (name.length >= 2 && name.bytes[name.length - 1] == ':') --name.length;
  return name;
}

LineText normalizedOperand(std::string_view operand) {
  LineText text{};
  for (std::size_t i = 0; i < operand.size();) {
    char c = operand[i];
    if (isBlankCharacter(c)) {
      while (i < operand.size() && isBlankCharacter(operand[i])) ++i;
      if (text.length != 0 && i < operand.size() && isTermCharacter(text.bytes[text.length - 1]) &&
          isTermCharacter(operand[i]))
        appendChar(text, ' ');
    } else if (c == '\'') {
      std::size_t end = pastQuote(operand, i);
      appendText(text, operand.substr(i, end - i));
      i = end;
    } else {
      appendChar(text, upperCaseChar(c));
      ++i;
    }
  }
  return text;
}

namespace {

// The operand cell of entry `index` from its value, by the entry's length rule.
bool encodeOperandValue(int index, WaitingUse use, std::string_view value, std::string_view operand,
                        EncodedInstruction& result) {
  std::string_view length = textView(lengthOf(index));
  if (!value.empty()) {
    encodeValue(use, value, result);
  } else if (length == "2") {
    reportError("Operand missing from expression >>> ", operand);
    return false;
  }
  if (length == "1" && !isEmpty(result.operand)) {
    finishErrorReport("Operand given to an instruction of one byte");
    return false;
  }
  return !(length == "2" && isEmpty(result.operand));
}

}  // namespace

bool encodeExtendedInstruction(const FieldText& mnemonic, const MnemonicRecord& record,
                               std::string_view operand, EncodedInstruction& result,
                               FieldList& shown, int operandField, const FieldText* whole) {
  clearText(result.opcode);
  clearText(result.operand);
  // The form: the operand up to and with its first "#". An operand that is one field
  // is looked at in its field, eight bytes at a time, and copied whole.
  FieldText form;
  std::size_t hash;
  if (whole != nullptr) {
    form = *whole;
    int at = hashInField(form);
    hash = at < 0 ? std::string_view::npos : static_cast<std::size_t>(at);
    if (at >= 0) form.length = static_cast<uint16_t>(at + 1);
  } else {
    hash = firstHash(operand);
    form = makeText<FIELD_LENGTH>(
        operand.substr(0, hash == std::string_view::npos ? operand.size() : hash + 1));
  }
  std::string_view immediate =
      hash == std::string_view::npos ? std::string_view{} : lastPart(operand, hash + 1);
  int index = 0;
  WaitingUse use = WaitingUse::IMMEDIATE;
  std::string_view value = immediate;
  if (isJump(mnemonic)) {
    setText(result.opcode, fieldIsWord(mnemonic, "JMP") ? "04" : "14");
    index = record.first;
    use = WaitingUse::LONG_TARGET;
    value = operand;
  } else {
    InstructionMatch match = matchOperand(record, form);
    std::size_t comma = match.found ? std::string_view::npos : operand.rfind(',');
    if (!match.found && hash == std::string_view::npos && comma != std::string_view::npos) {
      // DJNZ R0,LOOP: the "#" left out where the form can only be the immediate one.
      LineText implicitForm = makeText<MAX_LINE>(operand.substr(0, comma + 1));
      if (onlyImmediateForm(mnemonic, textView(implicitForm))) {
        appendChar(implicitForm, '#');
        match = matchOperand(record, makeText<FIELD_LENGTH>(textView(implicitForm)));
        form = makeText<FIELD_LENGTH>(operand.substr(0, comma + 1));
        value = immediate = lastPart(operand, comma + 1);
      }
    }
    if (!match.found) {
      reportError("Syntax error >>>", operand);
      return false;
    }
    index = match.index;
    result.opcode = opcodeOf(index);
    if (textView(patternOf(index)) == ANY_OPERAND && textView(lengthOf(index)) != "1") {
      use = WaitingUse::PAGE_TARGET;
      value = operand;
    } else if (!value.empty() && fieldIsWord(mnemonic, "DJNZ")) {
      use = WaitingUse::PAGE_TARGET;
    }
  }
  // The value is read before the fields are rewritten, since it may lie in the
  // operand's field; the immediate is moved out of it before the form is put there.
  bool encoded = index != 0 && encodeOperandValue(index, use, value, operand, result);
  if (immediate.empty()) {
    clearText(shown.field[operandField + 1]);
  } else {
    setText(shown.field[operandField + 1], immediate);
  }
  shown.field[operandField] = form;
  return encoded;
}

void defineStatementLabel(const FieldText& name, bool alone) {
  int entry = defineExtendedLabel(name, state.locationCounter);
  ExtendedState& extended = state.extended;
  if (entry != 0 && name.bytes[0] != '.') extended.scope = entry;  // local names join it
  if (alone && entry != 0 && extended.loneLabelCount < MAX_LONE_LABELS)
    extended.loneLabel[extended.loneLabelCount++] = entry;
}

void moveLoneLabels(int32_t location) {
  ExtendedState& extended = state.extended;
  for (int i = 0; i < extended.loneLabelCount; ++i)
    extended.symbols[extended.loneLabel[i]].value = location;
}

namespace {

// The number of the register that the text names (R0 to R7, any case), or -1.
int registerNumber(std::string_view text) {
  if (text.size() != 2 || upperCaseChar(text[0]) != 'R' || text[1] < '0' || text[1] > '7')
    return -1;
  return text[1] - '0';
}

}  // namespace

bool defineRegisterName(const FieldText& name, std::string_view reg) {
  int number = registerNumber(reg);
  if (number < 0) {
    reportError("A register name stands for R0 to R7 >>> ", reg);
    return false;
  }
  if (defineExtendedConstant(name, number, NameKind::REGISTER) != 0) ++state.extended.registerNames;
  return true;
}

bool substituteRegisterNames(std::string_view operand, LineText& out) {
  std::size_t end = firstHash(operand);
  if (end == std::string_view::npos) end = operand.size();
  bool changed = false;
  clearText(out);
  for (std::size_t i = 0; i < operand.size();) {
    if (i >= end || !isNameCharacter(operand[i]) || (i > 0 && isNameCharacter(operand[i - 1]))) {
      appendChar(out, operand[i++]);
      continue;
    }
    std::size_t j = i;
    while (j < end && isNameCharacter(operand[j])) ++j;
    FieldText word = makeText<FIELD_LENGTH>(operand.substr(i, j - i));
    int entry = findExtendedName(word);
    if (entry != 0 && extendedSymbol(entry).kind == NameKind::REGISTER) {
      appendChar(out, 'R');
      appendChar(out, static_cast<char>('0' + extendedSymbol(entry).value));
      changed = true;
    } else {
      appendText(out, operand.substr(i, j - i));
    }
    i = j;
  }
  return changed;
}

void defineNamedConstant(const FieldText& name, std::string_view expression) {
  if (registerNumber(expression) >= 0) {  // NAME EQU R6: a register name
    defineRegisterName(name, expression);
    return;
  }
  ExtendedValue v{};
  if (!evaluateExtendedExpression(expression, statementContext(UnknownNames::WAIT), v)) {
    defineExtendedConstant(name, 0, NameKind::CONSTANT);
    return;
  }
  if (v.known) {
    if (v.value < -32768 || v.value > 65535)
      reportError("Value does not fit 16 bits >>> ", expression);
    defineExtendedConstant(name, v.value, NameKind::CONSTANT);
    return;
  }
  int entry = defineExtendedConstant(name, 0, NameKind::WAITING_CONSTANT);
  if (entry != 0 && !addWaiting(WaitingUse::CONSTANT, entry, state.locationCounter, expression))
    extendedSymbol(entry).kind = NameKind::CONSTANT;
}

void setRadix(std::string_view operand) {
  if (operand == "10" || operand == "16") {
    state.extended.decimalNumbers = operand == "10";
    return;
  }
  reportError("RADIX is 10 or 16 >>> ", operand);
}

bool extendedDataItem(std::string_view item, int32_t statementLocation, int cell, CodeCell& out) {
  ExpressionContext context{statementLocation, state.extended.decimalNumbers, UnknownNames::WAIT};
  ExtendedValue v{};
  if (!evaluateExtendedExpression(item, context, v)) return false;
  if (waits(v, v.onlyName)) {
    out = waitingCell(v.onlyName);
    LineText text = normalizedOperand(item);
    return addWaiting(WaitingUse::DATA, cell, statementLocation, textView(text), v.onlyName);
  }
  int32_t errorsBefore = state.errorCount;
  out = settledByte(WaitingUse::DATA, v, cell - 1, item);
  return state.errorCount == errorsBefore;
}

namespace {

// The value of a name alone, without reading its text again.
bool nameValue(int entry, ExtendedValue& v) {
  const ExtendedSymbol& symbol = extendedSymbol(entry);
  bool label = symbol.kind == NameKind::LABEL;
  v = ExtendedValue{symbol.value, true, label, label ? entry : 0, entry};
  return true;
}

void resolveConstant(const WaitingExpression& w, const ExtendedValue& v) {
  ExtendedSymbol& symbol = extendedSymbol(w.target);
  if (v.value < -32768 || v.value > 65535)
    reportError("Value does not fit 16 bits >>> ", waitingText(w));
  symbol.value = v.value;
  symbol.kind = NameKind::CONSTANT;
}

void resolveCell(const WaitingExpression& w, const ExtendedValue& v) {
  state.codeImage[w.target] = settledByte(w.use, v, w.target - 1, waitingText(w));
  if (w.use != WaitingUse::LONG_TARGET) return;
  foldTargetPage(state.codeImage[w.target - 1], v.value);
  state.extended.longTarget[w.target - 1] = static_cast<int16_t>(v.value);
}

// Each report names the statement that the expression stood in.
void resolveWaiting(const WaitingExpression& w) {
  state.lineCounter = w.statement;
  state.places.current = w.place;
  state.extended.scope = w.scope;  // its local names as they were read
  ExpressionContext context{w.location, w.radix == 10, UnknownNames::REFUSE};
  ExtendedValue v{};
  bool valued = w.onlyName != 0 && isDefinedName(extendedSymbol(w.onlyName).kind)
                    ? nameValue(w.onlyName, v)
                    : evaluateExtendedExpression(waitingText(w), context, v);
  if (w.use == WaitingUse::CONSTANT) {
    resolveConstant(w, valued ? v : ExtendedValue{});
  } else if (valued) {
    resolveCell(w, v);
  } else {
    state.codeImage[w.target] = byteCell(0);
  }
}

}  // namespace

bool everyNameDefined() {
  const ExtendedState& extended = state.extended;
  for (int i = 1; i <= extended.symbolCount; ++i)
    if (extended.symbols[i].kind == NameKind::UNDEFINED) return false;
  return true;
}

namespace {

void resolveWaitingOf(bool constants) {
  int32_t lineCounter = state.lineCounter;
  SourcePlace place = state.places.current;
  ExtendedState& extended = state.extended;
  extended.settling = true;
  for (int i = 1; i <= extended.waitingCount; ++i)
    if ((extended.waiting[i].use == WaitingUse::CONSTANT) == constants)
      resolveWaiting(extended.waiting[i]);
  extended.settling = false;
  state.lineCounter = lineCounter;
  state.places.current = place;
}

}  // namespace

void resolveWaitingConstants() { resolveWaitingOf(true); }
void resolveWaitingCells() { resolveWaitingOf(false); }
