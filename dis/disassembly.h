// What every location of the image becomes in the source: the first byte of an
// instruction line, or a data byte; which locations carry a label; and why an
// instruction that was found is written as data after all.
#pragma once

#include <cstdint>

#include "base/assembler_state.h"
#include "base/fixed_text.h"
#include "base/number_text.h"
#include "dis/opcode_map.h"
#include "dis/program_image.h"

constexpr int VECTORS[] = {0x000, 0x003, 0x007};  // reset, external and timer interrupts
constexpr int MAX_ENTRY_POINTS = 64;

// Why an instruction is written as data bytes.
enum class AsData : uint8_t {
  NO,
  OVERLAP,         // it runs into another instruction, or a label must stand inside it
  CALL_LOCATION,   // the assembler refuses a byte 14 of an instruction at 07FE or 07FF
                   // (with --extended: a CALL at 07FE, 07FF, 0FFE or 0FFF)
  NO_NAME,         // its target needs a label, and the 100 names are taken
  NO_LABEL_PLACE,  // its target needs a label, and the target lies outside the image
  OPERAND,         // its operand text would select another instruction set entry
};

// One decoded instruction.
struct Instruction {
  bool valid;  // an instruction of the set, wholly inside the image
  uint8_t opcode;
  uint8_t operand;  // the second byte, for length 2
  OpcodeForm form;
  int target;  // JUMP, CALL, BRANCH: where control goes; -1 otherwise
};

struct Disassembly {
  ProgramImage image;
  OpcodeMap map;
  bool linear;
  bool extended;  // the source is in the extended language: ORG over gaps, no name limit
  int entryPoints[MAX_ENTRY_POINTS];  // the -e entries, in the order given
  int entryCount;
  bool reached[EXTENDED_IMAGE_SIZE];    // an instruction starts here on a traced path
  uint8_t length[EXTENDED_IMAGE_SIZE];  // an instruction line starts here: its length
  AsData asData[EXTENDED_IMAGE_SIZE];   // at an instruction found here but written as data
  bool labelled[EXTENDED_IMAGE_SIZE];
  // With --extended, the SEL MB that stands before the instruction on the traced path
  // that first reached it (0 none, 1 MB0, 2 MB1): its JMP or CALL goes to that bank.
  uint8_t selected[EXTENDED_IMAGE_SIZE];
  int labelCount;
  char labelPrefix[4];  // the names are the prefix and three hex digits
};

constexpr int MAX_NAMES = MAX_SYMBOLS;
constexpr int MAX_LABEL_LENGTH = 6;  // the longest prefix and three hex digits

Instruction decodeAt(const Disassembly& d, int location);
// The location where a label must stand for the instruction's operand to give its
// bytes back: for JMP and CALL the target's bits 0 to 10 (the assembler folds only
// bits 8 to 10), otherwise the target. -1 when no location of the image serves.
int labelLocationFor(const Disassembly& d, const Instruction& ins);
// True when the instruction cannot be written without a label (a JMP or CALL out of
// page 0).
bool needsLabel(const Disassembly& d, const Instruction& ins);

// The label of a location, and the operand an instruction is written with.
FixedText<7> labelName(const Disassembly& d, int location);
FieldText operandText(const Disassembly& d, const Instruction& ins);

// Marks what control flow reaches from the vectors and the entry points.
void traceCode(Disassembly& d);
// Settles every line: instructions where they can be written, data elsewhere, then
// the labels.
void layOutSource(Disassembly& d);
// The whole of it: trace (unless linear), lay out, name.
void disassemble(Disassembly& d);
