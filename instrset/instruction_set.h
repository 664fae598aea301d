// INSTR.SET: finding it, loading it into the instruction table, and looking an
// instruction up by mnemonic and operand.
#pragma once

#include <string_view>

#include "base/assembler_state.h"
#include "base/fixed_text.h"
#include "instrset/declared_words.h"

constexpr std::string_view ANY_OPERAND = "$";
constexpr std::string_view INSTRUCTION_SET_NAME = "INSTR.SET";

// Opens the set, before the run creates any output: the one --instruction-set names,
// or INSTR.SET where findInstructionSet finds it. The file opened is protected by its
// identity, and it is the one loadInstructionSet reads, whatever its name leads to by
// then: the set is found once. The open's failure waits for the load.
void openInstructionSet();
// Loads the set that openInstructionSet opened into the instruction table and
// indexes it; ends the run when it could not be opened.
void loadInstructionSet();
// No output of the run may be written under the instruction set's name, in any folder:
// called before the command line creates its files.
void protectInstructionSet();
// Where INSTR.SET is, in the order searched: the current folder, each folder of the
// search path, the program's own folder and the share folder beside it. False when
// it is nowhere (`name` then holds no name to use).
bool findInstructionSet(FileName& name);
// What reading a set's lines gave: the code of a failed read, or 0.
struct SetReading {
  int code;
  bool full;  // a line with fields found the table full: it and the rest were not read
};
// Reads the open set's lines into entries 1 to instructionCount, one entry a line that
// holds fields, and indexes them; the caller reports and closes. Both programs read a
// set through it.
// A line whose opcode field holds a declared word beside a pattern or a length is
// no entry (the word is no opcode, and would be stored as its first letters): each is
// handed to `ignored`, with the word, for the program to report in its own way.
using IgnoredSetLine = void (*)(std::string_view line, std::string_view word);
SetReading readInstructionSet(TextInputFile& file, IgnoredSetLine ignored);

// The texts of entry i of the instruction table.
inline const FieldText& mnemonicOf(int i) { return state.instructionTable[i].fields.field[1]; }
inline const FieldText& patternOf(int i) { return state.instructionTable[i].fields.field[2]; }
inline const FieldText& opcodeOf(int i) { return state.instructionTable[i].fields.field[3]; }
inline const FieldText& lengthOf(int i) { return state.instructionTable[i].fields.field[4]; }

struct InstructionMatch {
  bool found;
  int index;  // the entry found; instructionCount when nothing matched
};
// The lookup of an instruction, the first entry in file order whose mnemonic matches
// and, for a non-empty operand, whose pattern is "$" or equals the operand, in two
// steps, so that a statement's mnemonic is looked up only once: the index record of
// the mnemonic (a free one, whose first entry is 0, when no entry has it), then the
// entry for an operand, which may be empty.
const MnemonicRecord& findMnemonic(const FieldText& mnemonic);
InstructionMatch matchOperand(const MnemonicRecord& mnemonic, const FieldText& operand);
// Splits one line of INSTR.SET into the next entry; a line without fields takes none,
// nor does a line whose opcode field holds a declared word beside a pattern or a
// length (then `declaredWord`, when given, is set to that word). False when the table
// is already full.
bool addInstructionEntry(std::string_view line, std::string_view* declaredWord = nullptr);
// Rebuilds the lookup index from entries 1 to instructionCount, with the kind that
// the set declares for each mnemonic.
void indexInstructionTable();
// Whether the mnemonic's statements are data statements ("DB DATA"): every mnemonic
// that any entry declares so, however many the set declares.
inline bool isDataMnemonic(const MnemonicRecord& mnemonic) {
  return mnemonic.kind == static_cast<uint8_t>(DeclaredKind::DATA_STATEMENT);
}
inline bool isDataMnemonic(const FieldText& word) { return isDataMnemonic(findMnemonic(word)); }
