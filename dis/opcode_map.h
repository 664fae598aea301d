// The instruction of every opcode, read from the instruction set: what a source line
// must say to give that opcode back, its length and where control goes after it.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/assembler_state.h"

// How the operand is written.
enum class OperandForm : uint8_t {
  NONE,       // the mnemonic alone
  FIXED,      // the entry's pattern as it stands (A,R0)
  IMMEDIATE,  // the pattern, which ends in "#", then the second byte (A,#3F)
  ADDRESS,    // "$": the whole operand is the second byte, a target (JNZ L123)
  PAGE_JUMP,  // JMP and CALL: the target, whose bits 8 to 10 sit in the opcode
};

// Where control goes after the instruction.
enum class Flow : uint8_t {
  NEXT,    // on to the next instruction
  JUMP,    // to the target only (JMP)
  CALL,    // to the target and on (CALL)
  BRANCH,  // to the target in the operand's page, or on (conditional jumps, DJNZ)
  END,     // nowhere known (RET, RETR, JMPP)
};

struct OpcodeForm {
  int16_t entry;   // the instruction set entry; 0: the opcode has no instruction
  uint8_t length;  // 1 or 2
  OperandForm operand;
  Flow flow;
};

struct OpcodeMap {
  OpcodeForm form[256];
  int16_t dataEntry;  // the first entry of the data statement's mnemonic ("DB DATA"), or 0
};

// From entries 1 to instructionCount of the loaded (and indexed) instruction table.
void buildOpcodeMap(OpcodeMap& map);

std::string_view opcodeMnemonic(const OpcodeMap& map, int opcode);
std::string_view opcodePattern(const OpcodeMap& map, int opcode);
std::string_view dataMnemonic(const OpcodeMap& map);

// JMP and CALL: the opcode's low five bits, and the page in its top three bits.
constexpr int JUMP_OPCODE = 0x04;
constexpr int CALL_OPCODE = 0x14;
inline bool isPageJump(int opcode) {
  return (opcode & 0x1F) == JUMP_OPCODE || (opcode & 0x1F) == CALL_OPCODE;
}
