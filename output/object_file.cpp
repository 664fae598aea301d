#include "output/object_file.h"

#include <cstdlib>

#include "run/diagnostics.h"
#include "statements/expressions.h"
#include "statements/symbol_table.h"

BinaryImage binaryImage;

namespace {

constexpr int RECORD_BYTES = 16;

int targetOf(int symbol) { return std::abs(static_cast<int>(state.symbolTable[symbol].value)); }

CodeCell twoDigits(int value) {
  CodeCell cell{};
  cell.bytes[0] = hexDigit((value / 16) & 15);
  cell.bytes[1] = hexDigit(value % 16);
  cell.length = 2;
  return cell;
}

bool isCallLocation(int location) {
  return location == 2046 || location == 2047 || location == 4094 || location == 4095;
}

void reportWithAddress(std::string_view before, int address, std::string_view after) {
  FixedText<80> message = makeText<80>(before);
  appendText(message, textView(addressToHex(address)));
  appendText(message, after);
  reportError(textView(message));
}

// The text written for location L: the stored cell, completed and checked.
CodeCell byteText(int location) {
  CodeCell text = location < state.locationCounter ? state.codeImage[location + 1]
                                                   : makeText<2>("00");
  std::string_view t = textView(text);
  if (t == "14" && isCallLocation(location)) {
    reportWithAddress("Call instruction cannot be located at ", location, "");
  }
  if ((t == "04" || t == "14") && location + 1 < state.locationCounter) {
    patchJumpOpcode(text, state.codeImage[location + 2]);
  }
  int symbol = referencedSymbol(text);
  if (symbol != 0) {
    int target = targetOf(symbol);
    if (target / 256 != location / 256) {
      reportWithAddress("Conditional jump at ", location - 1, " cannot reach destination");
    }
    text = twoDigits(target % 256);
  }
  return text;
}

void writeObjectText(std::string_view text) {
  checkFileOperation(writeText(state.objectFile, text));
}

void writeRecord() {
  int address = state.outputAddress;
  writeObjectText(":10");
  writeObjectText(textView(addressToHex(address)));
  writeObjectText("00");
  int sum = address + address / 256 + RECORD_BYTES;
  for (int i = 0; i < RECORD_BYTES; ++i) {
    int location = address + i;
    CodeCell text = byteText(location);
    writeObjectText(textView(text));
    if (state.hexDumpFileOpen) {
      checkFileOperation(writeText(state.hexDumpFile, textView(text)));
      checkFileOperation(writeText(state.hexDumpFile, " "));
    }
    int value = hexConstantValue(textView(text));
    sum += value;
    if (state.binarySwitch && location < CODE_IMAGE_SIZE) {
      binaryImage.bytes[location] = static_cast<uint8_t>(value);
    }
  }
  int checksum = 256 - sum % 256;
  if (checksum == 256) checksum = 0;
  state.outputAddress = static_cast<int16_t>(state.outputAddress + RECORD_BYTES);
  if (state.hexDumpFileOpen) checkFileOperation(writeLineEnd(state.hexDumpFile));
  writeObjectText(textView(twoDigits(checksum)));
  checkFileOperation(writeLineEnd(state.objectFile));
}

}  // namespace

void clearBinaryImage() {
  for (uint8_t& b : binaryImage.bytes) b = 0;
}

void writeObjectFile() {
  state.outputAddress = state.originAddress;
  while (state.outputAddress <= state.locationCounter) writeRecord();
  writeObjectText(":00000001FF");
  checkFileOperation(writeLineEnd(state.objectFile));
  checkFileOperation(closeTextOutput(state.objectFile));
  if (state.hexDumpFileOpen) {
    checkFileOperation(closeTextOutput(state.hexDumpFile));
    state.hexDumpFileOpen = false;
  }
  if (state.binarySwitch) writeBinaryImage();
}

// JMP and CALL carry address bits 8 to 10 in the top three bits of the opcode. For a
// target of 2048 or more bit 11 comes from the memory bank flip-flop, so the page is
// taken modulo 8, as the chip does.
void patchJumpOpcode(CodeCell& opcode, CodeCell& nextCell) {
  int symbol = referencedSymbol(nextCell);
  if (symbol == 0) return;
  int target = targetOf(symbol);
  int page = (target / 256) % 8;
  int value = page * 32 + (textView(opcode) == "04" ? 4 : 20);
  opcode = twoDigits(value);
  nextCell = twoDigits(target % 256);
}

void writeBinaryImage() {
  BinaryOutputFile file{};
  state.binaryFileOpen =
      reportFileError(createBinaryOutput(file, textView(state.binaryFileName)));
  std::size_t written = 0;
  if (state.binaryFileOpen) {
    writeBinaryBlock(file, binaryImage.bytes, CODE_IMAGE_SIZE, written);
  }
  if (!state.binaryFileOpen || written != CODE_IMAGE_SIZE) {
    screenText("Error writing binary file to output: ");
    screenLine(textView(state.binaryFileName));
  }
  if (state.binaryFileOpen) checkFileOperation(closeBinaryOutput(file));
}
