// INSTR.SET: finding it, loading it into the instruction table, and looking an
// instruction up by mnemonic and operand.
#pragma once

#include <string_view>

#include "base/assembler_state.h"
#include "base/fixed_text.h"

constexpr std::string_view ANY_OPERAND = "$";
constexpr std::string_view INSTRUCTION_SET_NAME = "INSTR.SET";
// The opcode field of a data entry: "DB DATA" makes DB a data statement. No opcode
// can read DATA, so no set could have meant such a line as an instruction.
constexpr std::string_view DATA_OPCODE = "DATA";

// Finds INSTR.SET (the current folder, the search path, beside the program), loads
// it into the instruction table and indexes it; ends the run when it cannot be opened.
void loadInstructionSet();
// No output of the run may be written under the instruction set's name, in any folder:
// called before the command line creates its files.
void protectInstructionSet();
// Where loadInstructionSet would find INSTR.SET, for the tools that read a set of their
// own: false when it is nowhere.
bool findInstructionSet(FixedText<255>& name);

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
// Splits one line of INSTR.SET into the next entry; a line without fields takes none.
// False when the table is already full.
bool addInstructionEntry(std::string_view line);
// Rebuilds the lookup index from entries 1 to instructionCount, and finds the data
// entries among them.
void indexInstructionTable();
// A line of two fields, the second DATA: no pattern, no length, nothing after.
bool isDataEntry(const InstructionEntry& entry);
// Whether the word is a mnemonic that the set declares as a data statement.
bool isDataMnemonic(const FieldText& word);
