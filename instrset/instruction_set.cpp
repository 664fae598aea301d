#include "instrset/instruction_set.h"

#include <bit>

#include "base/assembler_state.h"
#include "base/checked_files.h"
#include "base/diagnostics.h"
#include "base/run_control.h"
#include "base/source_places.h"
#include "base/text_helpers.h"
#include "instrset/declared_words.h"
#include "instrset/environment.h"
#include "instrset/field_splitter.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {

// ---- lookup index ----
// Each of the index's tables keeps the first entry in file order for its key, so that
// a lookup gives exactly the entry a scan in file order would. A record is confirmed
// on its length and first eight bytes; a longer text also on the rest, read from the
// entry.

constexpr int MNEMONIC_SHIFT = 64 - std::countr_zero(MNEMONIC_SLOTS);
constexpr int PATTERN_SHIFT = 64 - std::countr_zero(PATTERN_SLOTS);

// The record of the mnemonic, or the free record where it would go. Built into its
// callers: a statement asks for one or two.
[[gnu::always_inline]] inline MnemonicRecord& mnemonicRecord(const FieldText& mnemonic) {
  TextKey key = textKey(mnemonic);
  MnemonicRecord* table = state.instructionIndex.byMnemonic;
  unsigned slot = static_cast<unsigned>(key.hash >> MNEMONIC_SHIFT);
  for (;;) {
    MnemonicRecord& record = table[slot];
    if (record.first == 0) return record;
    if (record.head == key.head && record.length == mnemonic.length &&
        (mnemonic.length <= 8 || sameTail(mnemonicOf(record.first), mnemonic)))
      return record;
    slot = (slot + 1) & (MNEMONIC_SLOTS - 1);
  }
}

unsigned slotOf(const MnemonicRecord& record) {
  return static_cast<unsigned>(&record - state.instructionIndex.byMnemonic);
}

// The record of the mnemonic (by its slot) and pattern, or the free record where it
// would go.
[[gnu::always_inline]] inline PatternRecord& patternRecord(unsigned mnemonicSlot,
                                                           const FieldText& pattern) {
  TextKey key = textKey(pattern);
  PatternRecord* table = state.instructionIndex.byMnemonicAndPattern;
  unsigned slot =
      static_cast<unsigned>(((key.hash ^ mnemonicSlot) * KEY_MULTIPLIER) >> PATTERN_SHIFT);
  for (;;) {
    PatternRecord& record = table[slot];
    if (record.first == 0) return record;
    if (record.mnemonic == mnemonicSlot && record.head == key.head &&
        record.length == pattern.length &&
        (pattern.length <= 8 || sameTail(patternOf(record.first), pattern)))
      return record;
    slot = (slot + 1) & (PATTERN_SLOTS - 1);
  }
}

// A text of up to eight bytes, as nearly all are, is known by its length and first
// eight bytes alone: its lookup is built without calls. A longer one takes these.
[[gnu::noinline]] MnemonicRecord& longMnemonicRecord(const FieldText& mnemonic) {
  return mnemonicRecord(mnemonic);
}
[[gnu::noinline]] PatternRecord& longPatternRecord(unsigned mnemonicSlot,
                                                   const FieldText& pattern) {
  return patternRecord(mnemonicSlot, pattern);
}

// The first entry of the mnemonic and the operand (not empty) as its pattern, or 0.
int exactEntry(const MnemonicRecord& mnemonic, const FieldText& operand) {
  if (operand.length > 8) return longPatternRecord(slotOf(mnemonic), operand).first;
  return patternRecord(slotOf(mnemonic), operand).first;
}

void indexEntry(int i) {
  MnemonicRecord& mnemonic = mnemonicRecord(mnemonicOf(i));
  if (mnemonic.first == 0) {
    mnemonic.head = fieldWord(mnemonicOf(i), 0);
    mnemonic.length = mnemonicOf(i).length;
    mnemonic.first = static_cast<int16_t>(i);
  }
  if (textView(patternOf(i)) == ANY_OPERAND && mnemonic.firstAny == 0)
    mnemonic.firstAny = static_cast<int16_t>(i);
  DeclaredKind kind = declaredKind(state.instructionTable[i]);
  if (kind != DeclaredKind::INSTRUCTION && mnemonic.kind == 0)
    mnemonic.kind = static_cast<uint8_t>(kind);
  unsigned mnemonicSlot = slotOf(mnemonic);
  PatternRecord& pattern = patternRecord(mnemonicSlot, patternOf(i));
  if (pattern.first == 0) {
    pattern.head = fieldWord(patternOf(i), 0);
    pattern.length = patternOf(i).length;
    pattern.mnemonic = static_cast<uint16_t>(mnemonicSlot);
    pattern.first = static_cast<int16_t>(i);
  }
}

// ---- loading ----

// The declared word that an opcode field holds, or null.
const DeclaredWord* declaredWordOf(const FieldText& opcode) {
  for (const DeclaredWord& declared : DECLARED_WORDS)
    if (textView(opcode) == declared.word) return &declared;
  return nullptr;
}

// A declaration is a mnemonic and its word: no pattern, no length, nothing after.
bool declaresAlone(const FieldList& fields) {
  return isEmpty(fields.field[2]) && isEmpty(fields.field[4]) && isEmpty(fields.field[5]);
}

void reportIgnoredSetLine(std::string_view line, std::string_view word) {
  LineText warning = makeText<MAX_LINE>("Warning -- instruction set line ignored, ");
  appendText(warning, word);
  appendText(warning, " is no opcode: ");
  appendText(warning, withoutTrailingBlanks(line.substr(0, line.find(';'))));
  reportWarning(textView(warning));
}

// The directories of the search path, then the program's own folder and the share
// folder beside it.
bool findOnPath(FileName& found) {
  std::string_view list = readPathVariable();
  std::string_view folder;
  while (takePathFolder(list, folder)) {
    if (pathCandidate(folder, INSTRUCTION_SET_NAME, found) && directoryEntryExists(textView(found)))
      return true;
  }
  return false;
}

// Beside the executable; a place whose name would not fit is passed over.
bool findBesideProgram(FileName& found) {
  std::string_view folder = executableFolder();
  if (folder.empty()) return false;
  const std::string_view places[] = {"", "../share/tavir/"};
  for (std::string_view place : places) {
    if (folder.size() + place.size() + INSTRUCTION_SET_NAME.size() > MAX_FILE_NAME) continue;
    setText(found, folder);
    appendText(found, place);
    appendText(found, INSTRUCTION_SET_NAME);
    if (directoryEntryExists(textView(found))) return true;
  }
  return false;
}

}  // namespace

void protectInstructionSet() { protectInputName(INSTRUCTION_SET_NAME); }

// Quirk: the search matches entries of every attribute, so a folder named INSTR.SET
// is found and then fails to open.
bool findInstructionSet(FileName& name) {
  if (directoryEntryExists(INSTRUCTION_SET_NAME)) {
    setText(name, INSTRUCTION_SET_NAME);
  } else if (!findOnPath(name) && !findBesideProgram(name)) {
    return false;
  }
  return true;
}

void openInstructionSet() {
  FileName name;  // only its first `length` bytes are made and read
  setText(name, textView(state.instructionSetFileName));  // --instruction-set names it
  // Found nowhere: the bare name is opened, so that the open reports the failure.
  if (isEmpty(name) && !findInstructionSet(name)) setText(name, INSTRUCTION_SET_NAME);
  state.instructionSetOpening = openTextInput(state.instructionSetFile, textView(name));
  // What could not be opened is not read; the first outputs, created before the load
  // ends the run, still keep off whatever the name leads to.
  if (state.instructionSetOpening == 0)
    protectOpenInput(state.instructionSetFile);
  else
    protectInputFile(textView(name));
}

void loadInstructionSet() {
  TextInputFile& file = state.instructionSetFile;
  if (!reportFileError(state.instructionSetOpening)) {
    bool named = !isEmpty(state.instructionSetFileName);
    FixedText<MAX_FILE_NAME + 32> line = makeText<MAX_FILE_NAME + 32>("Instruction set file ");
    appendText(line, named ? textView(state.instructionSetFileName) : INSTRUCTION_SET_NAME);
    appendText(line, " not found.");
    screenLine(textView(line));
    echoReport(ReportKind::ERROR, textView(line));
    abortAssembly();
  }
  SetReading reading = readInstructionSet(file, reportIgnoredSetLine);
  checkFileOperation(reading.code);
  if (reading.full)
    reportWarning(
        "Warning -- instruction set file has more than 250 entries; the rest are ignored.");
  checkFileOperation(closeTextInput(file));
}

namespace {

// A set line's fields as the next entry; false when the table is already full. A
// declared word is no opcode: beside a pattern or a length the line is no entry, and
// the word is handed back in `declaredWord` (it would be stored as its first letters).
// Built into the reading loop, which every run passes with each line of its set.
[[gnu::always_inline]] inline bool addInstructionFields(FieldList& fields,
                                                        std::string_view* declaredWord) {
  // Two fields are a mnemonic and an opcode: the second moves to the opcode's place.
  if (isEmpty(fields.field[3])) {
    fields.field[3] = fields.field[2];
    clearText(fields.field[2]);
  }
  const DeclaredWord* word = declaredWordOf(fields.field[3]);
  if (word != nullptr && !declaresAlone(fields)) {
    if (declaredWord != nullptr) *declaredWord = word->word;
    return true;
  }
  // A line ignored above makes no entry, so it never finds the table full.
  if (state.instructionCount == MAX_INSTRUCTIONS) return false;
  state.instructionTable[++state.instructionCount].fields = fields;
  return true;
}

}  // namespace

SetReading readInstructionSet(TextInputFile& file, IgnoredSetLine ignored) {
  SetReading reading{0, false};
  state.instructionCount = 0;
  LineText line{};  // cleared once: a line's bytes past its length are never read
  for (;;) {
    std::size_t length = 0;
    bool atEnd = false;
    reading.code = readTextLine(file, line.bytes, MAX_LINE, length, atEnd);
    if (reading.code != 0 || atEnd) break;
    line.length = static_cast<uint16_t>(length);
    FieldList fields{};
    std::string_view declaredWord;
    if (splitSetLine(line, fields) && !addInstructionFields(fields, &declaredWord)) {
      reading.full = true;
      break;
    }
    if (!declaredWord.empty()) ignored(textView(line), declaredWord);
  }
  indexInstructionTable();
  return reading;
}

bool addInstructionEntry(std::string_view line, std::string_view* declaredWord) {
  FieldList fields{};
  return !splitFields(line, fields) || addInstructionFields(fields, declaredWord);
}

DeclaredKind declaredKind(const InstructionEntry& entry) {
  if (!declaresAlone(entry.fields)) return DeclaredKind::INSTRUCTION;
  const DeclaredWord* word = declaredWordOf(entry.fields.field[3]);
  return word == nullptr ? DeclaredKind::INSTRUCTION : word->kind;
}

void indexInstructionTable() {
  state.instructionIndex = InstructionIndex{};
  for (int i = 1; i <= state.instructionCount; ++i) indexEntry(i);
}

const MnemonicRecord& findMnemonic(const FieldText& mnemonic) {
  if (mnemonic.length > 8) return longMnemonicRecord(mnemonic);
  return mnemonicRecord(mnemonic);
}

InstructionMatch matchOperand(const MnemonicRecord& mnemonic, const FieldText& operand) {
  int first = mnemonic.first;
  if (first != 0 && !isEmpty(operand)) {
    int any = mnemonic.firstAny;
    // No entry of the mnemonic comes before its first: a "$" entry there hides the rest.
    int exact = any == first ? 0 : exactEntry(mnemonic, operand);
    first = (any == 0 || (exact != 0 && exact < any)) ? exact : any;
  }
  if (first == 0) return InstructionMatch{false, state.instructionCount};
  return InstructionMatch{true, first};
}
