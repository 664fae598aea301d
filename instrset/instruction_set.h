// INSTR.SET: finding it, loading it into the instruction table, and looking an
// instruction up by mnemonic and operand.
#pragma once

#include <string_view>

#include "run/fixed_text.h"

constexpr std::string_view ANY_OPERAND = "$";
constexpr std::string_view INSTRUCTION_SET_NAME = "INSTR.SET";

void loadInstructionSet();

struct InstructionMatch {
  bool found;
  int index;  // the entry found; instructionCount when nothing matched
};
// The first entry in file order whose mnemonic matches and, for a non-empty operand,
// whose pattern is "$" or equals the operand.
InstructionMatch matchInstruction(std::string_view mnemonic, std::string_view operand);
// Splits one line of INSTR.SET into the next entry; a line without fields takes none.
// False when the table is already full.
bool addInstructionEntry(std::string_view line);
// Rebuilds the lookup index from entries 1 to instructionCount.
void indexInstructionTable();

// The environment, one string at a time, in its stored order.
FixedText<255> firstEnvironmentString();
FixedText<255> nextEnvironmentString();
bool endOfEnvironment();
// The search path list from the environment, upper-cased, without spaces, or empty.
FixedText<255> readPathVariable();
