// The object file (Intel HEX), the hex dump and the binary image, written in one pass
// over the code image.
#pragma once

#include "base/assembler_state.h"

// Sets every byte of the binary image to 0 (with -B, before the object pass).
void clearBinaryImage();
// Writes the object records from originAddress, the hex dump beside them when it is
// open, then the binary image with -B; resolves every label reference on the way.
void writeObjectFile();
// Folds the target's page into a JMP (04) or CALL (14) opcode and leaves the target's
// low byte in the next cell.
void patchJumpOpcode(CodeCell& opcode, CodeCell& nextCell);
