// The object file (Intel HEX), the hex dump and the binary image, written in one pass
// over the code image.
#pragma once

#include <cstdint>

#include "run/assembler_state.h"

struct BinaryImage {
  uint8_t bytes[CODE_IMAGE_SIZE];  // byte L is the code byte of location L
};
extern BinaryImage binaryImage;

void clearBinaryImage();
void writeObjectFile();
// Folds the target's page into a JMP (04) or CALL (14) opcode and leaves the target's
// low byte in the next cell.
void patchJumpOpcode(CodeCell& opcode, CodeCell& nextCell);
void writeBinaryImage();
