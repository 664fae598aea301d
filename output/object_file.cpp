#include "output/object_file.h"

#include <cstdlib>
#include <cstring>

#include "base/checked_files.h"
#include "base/diagnostics.h"
#include "statements/expressions.h"
#include "statements/extended_statement.h"
#include "statements/placement.h"
#include "statements/symbol_table.h"

namespace {

constexpr int RECORD_BYTES = 16;

int targetOf(int symbol) { return std::abs(static_cast<int>(state.symbolTable[symbol].value)); }

void reportAtAddress(std::string_view before, int address, std::string_view after) {
  FixedText<80> message = makeText<80>(before);
  appendText(message, textView(addressToHex(address)));
  appendText(message, after);
  reportError(textView(message));
}

bool isText(const CodeCell& cell, char first, char second) {
  return cell.length == 2 && cell.bytes[0] == first && cell.bytes[1] == second;
}

// The value of a cell of two hex digits computed here; any other text goes through
// the constant reader, which reports what is wrong with it.
[[gnu::always_inline]] inline int cellValue(const CodeCell& cell) {
  if (cell.length == 2 && isHexDigit(cell.bytes[0]) && isHexDigit(cell.bytes[1]))
    return 16 * hexValue(cell.bytes[0]) + hexValue(cell.bytes[1]);
  return hexConstantValue(textView(cell));
}

// Quirk: the test looks only at the cell's text, so an immediate operand byte of 14 at
// 07FE or 07FF is reported as a call.
void checkCallLocation(const CodeCell& text, int location) {
  bool lastBeforeBank = location == 2046 || location == 2047;  // the image ends at 2096
  if (lastBeforeBank && isText(text, '1', '4'))
    reportAtAddress("Call instruction cannot be located at ", location, "");
}

// A JMP or CALL takes its target's page; its operand cell in the code image is
// rewritten to the low byte, so the record loop later writes it without a page test.
// A data byte after it is no operand of its own.
void patchJumpAt(CodeCell& text, int location) {
  if ((isText(text, '0', '4') || isText(text, '1', '4')) && location + 1 < state.locationCounter &&
      !state.data.cell[location + 2])
    patchJumpOpcode(text, state.codeImage[location + 2]);
}

// Every other label reference must lie in the page of its own byte. Quirk: this holds
// for any reference, a label used as immediate data included.
[[gnu::always_inline]] inline void resolveReference(CodeCell& text, int location) {
  if (text.length < 2 || text.bytes[0] != '^') return;  // the usual cell: no reference
  int symbol = referencedSymbol(text);
  if (symbol == 0) return;
  int target = targetOf(symbol);
  // A constant (of 0: any other is digits by now) is data, in no page.
  if (!isConstant(state.symbolTable[symbol]) && target / 256 != location / 256)
    reportAtAddress("Conditional jump at ", location - 1, " cannot reach destination");
  text = twoHexDigits(target % 256);
}

// A data byte is written as it stands; a label item gives the label's low byte,
// wherever the label lies.
void resolveDataReference(CodeCell& text) {
  int symbol = referencedSymbol(text);
  if (symbol != 0) text = twoHexDigits(targetOf(symbol) % 256);
}

// A record and its hex-dump line are built in place and written with one call each.
struct RecordLines {
  char object[64];   // ":10", the address, "00", 16 bytes and the checksum
  char hexDump[64];  // "XX " for each of the 16 bytes
};

char* putCell(char* p, const CodeCell& cell) { return putText(p, textView(cell)); }

// Each character's value as the high and as the low digit of a byte, with bit 8 set
// for any character that is not a hex digit (capitals only, as the constant reader
// takes them).
struct HexDigitValues {
  uint16_t high[256];
  uint16_t low[256];
};

constexpr uint16_t NOT_HEX = 0x100;

constexpr HexDigitValues makeHexDigitValues() {
  HexDigitValues table{};
  for (int c = 0; c < 256; ++c) table.high[c] = table.low[c] = NOT_HEX;
  for (int v = 0; v < 16; ++v) {
    unsigned char c = static_cast<unsigned char>(HEX_DIGITS[v]);
    table.high[c] = static_cast<uint16_t>(v * 16);
    table.low[c] = static_cast<uint16_t>(v);
  }
  return table;
}

constexpr HexDigitValues HEX_DIGIT_VALUES = makeHexDigitValues();

// The value of a cell that needs none of the steps below: two hex digits, and not 04
// or 14, which the jump and call steps look at; -1 for any other cell.
int plainByteValue(const CodeCell& cell) {
  unsigned value = HEX_DIGIT_VALUES.high[static_cast<unsigned char>(cell.bytes[0])] |
                   HEX_DIGIT_VALUES.low[static_cast<unsigned char>(cell.bytes[1])];
  if (cell.length != 2 || (value & NOT_HEX) != 0 || (value & ~0x10u) == 0x04) return -1;
  return static_cast<int>(value);
}

// Under --extended each rule belongs to the instruction: only a CALL is tested for
// its location, only a JMP or CALL takes the page bits, and with --strict a JMP or
// CALL must reach its target's bank: the bank a SEL MB before it in its routine
// selected, or else its own.
void checkCallPlacement(int location) {
  bool lastBeforeBank = location % BANK_SIZE >= BANK_SIZE - 2;
  if (lastBeforeBank) reportAtAddress("Call instruction cannot be located at ", location, "");
}

void checkBankReached(uint8_t role, int location, int target) {
  int reached = (role & SELECTED_MB1) != 0   ? 1
                : (role & SELECTED_MB0) != 0 ? 0
                                             : location / BANK_SIZE;
  if (target / BANK_SIZE == reached) return;
  bool other = target / BANK_SIZE != 0;
  reportAtAddress(
      other ? "Jump to bank 1 without SEL MB1 at " : "Jump to bank 0 without SEL MB0 at ", location,
      "");
}

// Kept out of line, so that the usual cell's resolving stays as short as it was.
[[gnu::noinline]] void resolvePlacedCell(CodeCell& text, int location) {
  if (state.data.cell[location + 1]) {
    resolveDataReference(text);
    return;
  }
  uint8_t role = state.placement.role[location + 1];
  if ((role & (JUMP_CELL | CALL_CELL)) == 0) {
    resolveReference(text, location);
    return;
  }
  if ((role & CALL_CELL) != 0) checkCallPlacement(location);
  // The target's page bits are in the opcode by now, and the target is kept.
  if (state.strictSwitch) checkBankReached(role, location, longTargetOf(location + 1));
}

// A cell that may be a jump, a call or a label reference: checked, patched and
// resolved.
[[gnu::always_inline]] inline void resolveCell(CodeCell& text, int location) {
  state.places.reportCell = static_cast<int16_t>(location + 1);  // for --gnu-errors
  if (state.extendedSwitch) {
    resolvePlacedCell(text, location);
    return;
  }
  if (location < state.locationCounter && state.data.cell[location + 1]) {
    resolveDataReference(text);
    return;
  }
  checkCallLocation(text, location);
  patchJumpAt(text, location);
  resolveReference(text, location);
}

// What of the record and its hex-dump line has been handed to the files. While the
// object file or the hex dump is the same file as another output, each piece goes
// over as soon as it is made, in the order of the record loop (the record's start,
// then each byte into the record and then into the hex dump, the hex dump's line
// end, the checksum), so that an error report made on the way lands after the
// pieces before it. Otherwise the whole lines go over at the end, which leaves the
// same bytes in files of their own: handing over the pieces always would cost the
// benchmark's full program about an eighth more instructions.
struct HandedOver {
  const char* object;
  const char* hexDump;
};

std::string_view builtText(const char* start, const char* end) {
  return std::string_view(start, static_cast<std::size_t>(end - start));
}

void handOver(HandedOver& handed, const char* object, const char* hexDump) {
  checkFileOperation(writeText(state.objectFile, builtText(handed.object, object)));
  handed.object = object;
  if (state.hexDumpFileOpen)
    checkFileOperation(writeText(state.hexDumpFile, builtText(handed.hexDump, hexDump)));
  handed.hexDump = hexDump;
}

// One location's cell into the record and the hex-dump line (built whether or not the
// hex dump is written); gives its value. Locations from `cells`, the number of cells
// stored, on are 00. `handed` is null unless the pieces go over one by one.
[[gnu::always_inline]] inline int putLocation(int location, int cells, char*& object,
                                              char*& hexDump, HandedOver* handed) {
  CodeCell text = location < cells ? state.codeImage[location + 1] : CodeCell{2, {'0', '0'}};
  int value = plainByteValue(text);
  if (value < 0) {
    resolveCell(text, location);
    object = putCell(object, text);
    hexDump = putCell(hexDump, text);
    *hexDump++ = ' ';
    // The byte is written before its value is read, which may report a bad digit.
    if (handed != nullptr) handOver(*handed, object, hexDump);
    return cellValue(text);
  }
  object[0] = hexDump[0] = text.bytes[0];
  object[1] = hexDump[1] = text.bytes[1];
  object += 2;
  hexDump += 2;
  *hexDump++ = ' ';
  return value;
}

void putIntoImage(int address, const uint8_t* values, int count) {
  for (int i = 0; i < count && address + i < EXTENDED_IMAGE_SIZE; ++i)
    state.binaryImage.bytes[address + i] = values[i];
}

// A record of `count` bytes from outputAddress; locations from `cells` on read as 00.
// Built into each caller, so that the usual record of 16 is made with its count known.
[[gnu::always_inline]] inline void writeRecord(int count, int cells, bool piecewise) {
  int address = state.outputAddress;
  RecordLines lines{};  // cleared, so that no piece is ever read before it is put
  char* object = lines.object;
  char* hexDump = lines.hexDump;
  HandedOver handed{lines.object, lines.hexDump};
  HandedOver* pieces = piecewise ? &handed : nullptr;
  FixedText<4> where = addressToHex(address);
  *object++ = ':';
  object = putCell(object, twoHexDigits(count));
  object = putText(putText(object, textView(where)), "00");
  if (pieces != nullptr) handOver(handed, object, hexDump);
  int sum = address + address / 256 + count;
  uint8_t values[RECORD_BYTES];
  for (int i = 0; i < count; ++i) {
    int value = putLocation(address + i, cells, object, hexDump, pieces);
    if (pieces != nullptr) handOver(handed, object, hexDump);
    values[i] = static_cast<uint8_t>(value);
    sum += value;
  }
  if (state.binarySwitch) putIntoImage(address, values, count);
  int checksum = 256 - sum % 256;
  if (checksum == 256) checksum = 0;
  object = putCell(object, twoHexDigits(checksum));
  state.outputAddress = static_cast<int16_t>(state.outputAddress + count);
  if (state.hexDumpFileOpen) writeFileLine(state.hexDumpFile, builtText(handed.hexDump, hexDump));
  writeFileLine(state.objectFile, builtText(handed.object, object));
}

// Under --extended: a record for each run of stored bytes, of at most 16 and never
// across a 16-byte boundary, in rising address order.
[[gnu::noinline]] void writeStoredRecords(bool piecewise) {
  const bool* stored = state.placement.stored;
  for (int location = 0; location < EXTENDED_IMAGE_SIZE;) {
    if (!stored[location + 1]) {
      ++location;
      continue;
    }
    int end = location + 1;
    while (end % RECORD_BYTES != 0 && stored[end + 1]) ++end;
    state.outputAddress = static_cast<int16_t>(location);
    writeRecord(end - location, EXTENDED_IMAGE_SIZE, piecewise);
    location = end;
  }
}

void writeBinaryImage() {
  BinaryOutputFile file{};
  state.binaryFileOpen = reportFileError(createBinaryOutput(file, textView(state.binaryFileName)));
  std::size_t written = 0;
  std::size_t size = state.extendedSwitch ? static_cast<std::size_t>(placedImageSize())
                                          : static_cast<std::size_t>(CODE_IMAGE_SIZE);
  if (state.binaryFileOpen) {
    outputStarted(BINARY_IMAGE);
    writeBinaryBlock(file, state.binaryImage.bytes, size, written);
  }
  if (!state.binaryFileOpen || written != size) {
    FixedText<MAX_FILE_NAME + 64> line =
        makeText<MAX_FILE_NAME + 64>("Error writing binary file to output: ");
    appendText(line, textView(state.binaryFileName));
    reportWarning(textView(line));
  }
  if (state.binaryFileOpen) checkFileOperation(closeBinaryOutput(file));
  // An image that fell short is not left behind as if it were one.
  if (written == size)
    outputFinished(BINARY_IMAGE);
  else
    removeUnfinishedOutput(BINARY_IMAGE);
}

}  // namespace

// Under --extended a location that no statement stored is FF, as an erased EPROM.
void clearBinaryImage() {
  std::memset(state.binaryImage.bytes, state.extendedSwitch ? 0xFF : 0,
              sizeof state.binaryImage.bytes);
}

void writeObjectFile() {
  state.outputAddress = state.originAddress;
  bool piecewise = sharesFile(textView(state.objectFileName)) ||
                   (state.hexDumpFileOpen && sharesFile(textView(state.hexDumpFileName)));
  // Quirk: "<=" writes one record more when the code ends on a record boundary, so a
  // program whose length is a multiple of 16 gets a last record of sixteen zeros at
  // its end address (a full 2K program one at 0800, past the 8749H's memory).
  if (state.extendedSwitch) {
    writeStoredRecords(piecewise);
  } else {
    while (state.outputAddress <= state.locationCounter)
      writeRecord(RECORD_BYTES, state.locationCounter, piecewise);
  }
  state.places.reportCell = 0;
  writeFileLine(state.objectFile, ":00000001FF");
  checkFileOperation(closeTextOutput(state.objectFile));
  outputFinished(OBJECT_FILE);
  if (state.hexDumpFileOpen) {
    checkFileOperation(closeTextOutput(state.hexDumpFile));
    outputFinished(HEX_DUMP);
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
  opcode = twoHexDigits(value);
  nextCell = twoHexDigits(target % 256);
}
