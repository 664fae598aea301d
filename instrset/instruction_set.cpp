#include "instrset/instruction_set.h"

#include "instrset/field_splitter.h"
#include "instrset/text_helpers.h"
#include "platform/files.h"
#include "platform/process.h"
#include "run/assembler_state.h"
#include "run/diagnostics.h"
#include "run/run_sequence.h"

namespace {

// The environment reader's position: the index of the next string.
std::size_t environmentPosition = 0;
bool environmentEnded = true;

FixedText<255> environmentStringAt(std::size_t index) {
  std::string_view text;
  FixedText<255> result{};
  if (environmentString(index, text)) setText(result, text);
  return result;
}

FixedText<255> takeEnvironmentString() {
  FixedText<255> result = environmentStringAt(environmentPosition);
  ++environmentPosition;
  std::string_view unused;
  environmentEnded = !environmentString(environmentPosition, unused);
  return result;
}

// ---- lookup index ----
// Three hash tables over the entries, each keeping the first entry in file order
// for its key, so that a lookup gives exactly the entry a scan in file order would.
constexpr unsigned INDEX_SLOTS = 1024;  // a power of two, over four times the entries
int16_t byMnemonic[INDEX_SLOTS];        // first entry of a mnemonic
int16_t anyOperandByMnemonic[INDEX_SLOTS];  // first "$" entry of a mnemonic
int16_t byMnemonicAndPattern[INDEX_SLOTS];  // first entry of a mnemonic and pattern

std::string_view mnemonicOf(int i) { return textView(state.instructionTable[i].fields.field[1]); }
std::string_view patternOf(int i) { return textView(state.instructionTable[i].fields.field[2]); }

unsigned hashText(unsigned h, std::string_view text) {
  for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

unsigned slotFor(std::string_view mnemonic, std::string_view pattern, bool withPattern) {
  unsigned h = hashText(2166136261u, mnemonic);
  if (withPattern) h = hashText(h * 16777619u ^ 0x100u, pattern);
  return h & (INDEX_SLOTS - 1);
}

// Finds the slot holding the key, or the empty slot where it would go.
int16_t* probe(int16_t* table, std::string_view mnemonic, std::string_view pattern,
               bool withPattern) {
  unsigned slot = slotFor(mnemonic, pattern, withPattern);
  for (;;) {
    int16_t entry = table[slot];
    if (entry == 0) return &table[slot];
    if (mnemonicOf(entry) == mnemonic && (!withPattern || patternOf(entry) == pattern)) {
      return &table[slot];
    }
    slot = (slot + 1) & (INDEX_SLOTS - 1);
  }
}

void insertFirst(int16_t* table, int entry, std::string_view pattern, bool withPattern) {
  int16_t* slot = probe(table, mnemonicOf(entry), pattern, withPattern);
  if (*slot == 0) *slot = static_cast<int16_t>(entry);
}

// ---- loading ----
bool isBackslash(char c) { return c == '\\'; }

// The directories of the search path, then the program's own folder and the share
// folder beside it.
bool findOnPath(FileName& found) {
  FixedText<255> list = readPathVariable();
  while (!isEmpty(list)) {
    std::string_view rest = textView(list);
    std::size_t semicolon = rest.find(';');
    std::string_view element = rest.substr(0, semicolon);
    FileName candidate = makeText<MAX_FILE_NAME>(element);
    if (element.empty() || !isBackslash(element.back())) appendChar(candidate, '\\');
    appendText(candidate, INSTRUCTION_SET_NAME);
    bool exists = fileExists(textView(candidate));
    if (semicolon == std::string_view::npos) {
      clearText(list);
    } else {
      list = makeText<255>(rest.substr(semicolon + 1));
    }
    if (exists) {
      found = candidate;
      return true;
    }
  }
  return false;
}

// Beside the executable: a name that may be longer than the 80 characters of a DOS
// name, so it is kept whole.
bool findBesideProgram(FixedText<255>& found) {
  std::string_view folder = executableFolder();
  if (folder.empty()) return false;
  const std::string_view places[] = {"", "../share/tavir/"};
  for (std::string_view place : places) {
    FixedText<255> candidate = makeText<255>(folder);
    appendText(candidate, place);
    appendText(candidate, INSTRUCTION_SET_NAME);
    if (candidate.length < 255 && fileExists(textView(candidate))) {
      found = candidate;
      return true;
    }
  }
  return false;
}

void readInstructionSet(TextInputFile& file) {
  LineText line{};
  state.instructionCount = 0;
  while (!atEndOfFile(file)) {
    readLine(file, line);
    if (!addInstructionEntry(textView(line))) {
      screenLine(
          "Warning -- instruction set file has more than 250 entries; the rest are "
          "ignored.");
      break;
    }
  }
}

}  // namespace

FixedText<255> firstEnvironmentString() {
  environmentPosition = 0;
  return takeEnvironmentString();
}

FixedText<255> nextEnvironmentString() { return takeEnvironmentString(); }

bool endOfEnvironment() { return environmentEnded; }

FixedText<255> readPathVariable() {
  FixedText<255> s = firstEnvironmentString();
  removeBlanks(s);
  s = upperCase(textView(s));
  std::size_t at = textView(s).find("PATH=");
  if (at != std::string_view::npos) return makeText<255>(textView(s).substr(5));
  while (!endOfEnvironment()) {
    s = nextEnvironmentString();
    removeBlanks(s);
    s = upperCase(textView(s));
    at = textView(s).find("PATH=");
    if (at != std::string_view::npos) {
      FixedText<255> rest = makeText<255>(textView(s).substr(0, at));
      appendText(rest, textView(s).substr(at + 5));
      return rest;
    }
  }
  return FixedText<255>{};
}

void loadInstructionSet() {
  FixedText<255> name = makeText<255>(INSTRUCTION_SET_NAME);
  TextInputFile file{};
  bool opened;
  if (fileExists(INSTRUCTION_SET_NAME)) {
    opened = openTextForReading(file, textView(name));
  } else {
    FileName onPath{};
    FixedText<255> beside{};
    if (findOnPath(onPath)) {
      opened = openTextForReading(file, textView(onPath));
    } else if (findBesideProgram(beside)) {
      opened = reportFileError(openTextInput(file, textView(beside)));
    } else {
      opened = openTextForReading(file, textView(name));
    }
  }
  if (!opened) {
    screenLine("Instruction set file INSTR.SET not found.");
    abortAssembly();
  }
  readInstructionSet(file);
  checkFileOperation(closeTextInput(file));
  indexInstructionTable();
}

bool addInstructionEntry(std::string_view line) {
  FieldList fields{};
  if (!splitFields(line, fields)) return true;
  if (state.instructionCount == MAX_INSTRUCTIONS) return false;
  // Two fields are a mnemonic and an opcode: the second moves to the opcode's place.
  if (isEmpty(fields.field[3])) {
    fields.field[3] = fields.field[2];
    clearText(fields.field[2]);
  }
  state.instructionTable[++state.instructionCount].fields = fields;
  return true;
}

void indexInstructionTable() {
  for (unsigned s = 0; s < INDEX_SLOTS; ++s) {
    byMnemonic[s] = anyOperandByMnemonic[s] = byMnemonicAndPattern[s] = 0;
  }
  for (int i = 1; i <= state.instructionCount; ++i) {
    insertFirst(byMnemonic, i, "", false);
    if (patternOf(i) == ANY_OPERAND) insertFirst(anyOperandByMnemonic, i, "", false);
    insertFirst(byMnemonicAndPattern, i, patternOf(i), true);
  }
}

InstructionMatch matchInstruction(std::string_view mnemonic, std::string_view operand) {
  mnemonic = mnemonic.substr(0, FIELD_LENGTH);
  operand = operand.substr(0, FIELD_LENGTH);
  int first;
  if (operand.empty()) {
    first = *probe(byMnemonic, mnemonic, "", false);
  } else {
    int any = *probe(anyOperandByMnemonic, mnemonic, "", false);
    int exact = *probe(byMnemonicAndPattern, mnemonic, operand, true);
    first = (any == 0 || (exact != 0 && exact < any)) ? exact : any;
  }
  if (first == 0) return InstructionMatch{false, state.instructionCount};
  return InstructionMatch{true, first};
}
