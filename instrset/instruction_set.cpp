#include "instrset/instruction_set.h"

#include "base/assembler_state.h"
#include "base/checked_files.h"
#include "base/diagnostics.h"
#include "base/run_control.h"
#include "base/text_helpers.h"
#include "instrset/environment.h"
#include "instrset/field_splitter.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {

// ---- lookup index ----
// Each of the index's tables keeps the first entry in file order for its key, so that
// a lookup gives exactly the entry a scan in file order would.

std::string_view mnemonicOf(int i) { return textView(state.instructionTable[i].fields.field[1]); }
std::string_view patternOf(int i) { return textView(state.instructionTable[i].fields.field[2]); }

// Byte by byte rather than through a library call: the texts are a few characters.
bool sameText(const FieldText& entry, std::string_view text) {
  if (entry.length != text.size()) return false;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (entry.bytes[k] != text[k]) return false;
  }
  return true;
}


unsigned slotFor(std::string_view mnemonic, std::string_view pattern, bool withPattern) {
  unsigned h = hashText(TEXT_HASH_START, mnemonic);
  if (withPattern) h = hashText(h * TEXT_HASH_PRIME ^ 0x100u, pattern);
  return h & (INDEX_SLOTS - 1);
}

// Finds the slot holding the key, or the empty slot where it would go.
int16_t* probe(int16_t* table, std::string_view mnemonic, std::string_view pattern,
               bool withPattern) {
  unsigned slot = slotFor(mnemonic, pattern, withPattern);
  for (;;) {
    int16_t entry = table[slot];
    if (entry == 0) return &table[slot];
    const FieldList& fields = state.instructionTable[entry].fields;
    if (sameText(fields.field[1], mnemonic) && (!withPattern || sameText(fields.field[2], pattern)))
      return &table[slot];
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
  while (readLineUnlessAtEnd(file, line)) {
    if (!addInstructionEntry(textView(line))) {
      screenLine(
          "Warning -- instruction set file has more than 250 entries; the rest are "
          "ignored.");
      break;
    }
  }
}

}  // namespace

void protectInstructionSet() { protectInputName(INSTRUCTION_SET_NAME); }

void loadInstructionSet() {
  FixedText<255> name = makeText<255>(INSTRUCTION_SET_NAME);
  TextInputFile file{};
  bool opened;
  // Quirk: the search matches entries of every attribute, so a folder named INSTR.SET
  // is found and then fails to open, as in the original.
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
  InstructionIndex& index = state.instructionIndex;
  index = InstructionIndex{};
  for (int i = 1; i <= state.instructionCount; ++i) {
    insertFirst(index.byMnemonic, i, "", false);
    if (patternOf(i) == ANY_OPERAND) insertFirst(index.anyOperandByMnemonic, i, "", false);
    insertFirst(index.byMnemonicAndPattern, i, patternOf(i), true);
  }
}

InstructionMatch matchInstruction(std::string_view mnemonic, std::string_view operand) {
  mnemonic = mnemonic.substr(0, FIELD_LENGTH);
  operand = operand.substr(0, FIELD_LENGTH);
  InstructionIndex& index = state.instructionIndex;
  int first;
  if (operand.empty()) {
    first = *probe(index.byMnemonic, mnemonic, "", false);
  } else {
    int any = *probe(index.anyOperandByMnemonic, mnemonic, "", false);
    int exact = *probe(index.byMnemonicAndPattern, mnemonic, operand, true);
    first = (any == 0 || (exact != 0 && exact < any)) ? exact : any;
  }
  if (first == 0) return InstructionMatch{false, state.instructionCount};
  return InstructionMatch{true, first};
}
