#include "output/finish.h"

#include <cstring>

#include "base/assembler_state.h"
#include "base/checked_files.h"
#include "base/diagnostics.h"
#include "base/run_control.h"
#include "output/object_file.h"
#include "output/work_file.h"

namespace {

// The label listing is built in blocks of whole lines, each block written with one
// call.
struct ListingBlock {
  char bytes[4096];
  char* end;  // of the lines put so far
};

// Room for any line of either section with its CR LF: a label of 30 characters and
// a position of six.
constexpr std::size_t LONGEST_LISTING_LINE = 64;

void sendBlock(ListingBlock& block) {
  writeFileLines(state.labelFile,
                 std::string_view(block.bytes, static_cast<std::size_t>(block.end - block.bytes)));
  block.end = block.bytes;
}

// Where the next line goes; a nearly full block is sent first.
char* nextLine(ListingBlock& block) {
  if (block.end > block.bytes + sizeof block.bytes - LONGEST_LISTING_LINE) sendBlock(block);
  return block.end;
}

char* putLineEnd(char* p) {
  p[0] = '\r';
  p[1] = '\n';
  return p + 2;
}

// The cell section's line number, counted up as text rather than divided out for each
// of its thousands of lines. The digits end at index 7, blanks before them; the bytes
// after them are never shown but let the number be put with one eight-byte copy.
struct LineNumber {
  char text[16];
  int digits;
};

constexpr int LAST_DIGIT = 7;

void countUp(LineNumber& number) {
  int i = LAST_DIGIT;
  while (number.text[i] == '9') number.text[i--] = '0';
  if (number.text[i] == ' ') {
    number.text[i] = '1';
    ++number.digits;
  } else {
    ++number.text[i];
  }
}

// Right-aligned in four columns, never cut.
char* putLineNumber(char* p, const LineNumber& number) {
  int width = number.digits > 4 ? number.digits : 4;
  std::memcpy(p, number.text + LAST_DIGIT + 1 - width, 8);
  return p + width;
}

// Section 1: every stored cell as the first phase left it, numbered from 1. The
// counts are read once: the character stores could otherwise change them.
void putCellSection(ListingBlock& block) {
  LineNumber number{};
  std::memset(number.text, ' ', sizeof number.text);
  const CodeCell* cell = state.codeImage + 1;
  const CodeCell* cellsEnd = cell + state.locationCounter;
  for (; cell < cellsEnd; ++cell) {
    countUp(number);
    char* p = putLineNumber(nextLine(block), number);
    p[0] = ' ';
    p[1] = cell->bytes[0];
    p[2] = cell->bytes[1];
    block.end = putLineEnd(p + 1 + cell->length);
  }
}

// Quirk: the position is the entry's raw value, so a constant shows as its negated
// value and an undefined label as -999.
void putSymbolLine(ListingBlock& block, const Symbol& symbol) {
  char* p = putText(nextLine(block), "Label: ");
  p = putText(p, textView(symbol.name));
  p = putText(p, "  Position:");
  block.end = putLineEnd(putDecimal(p, symbol.value, 0));
}

// Shown and copied to the error listing like an error report, but without a line
// reference; counted here.
void reportUnresolved(const Symbol& symbol) {
  FixedText<64> line = makeText<64>("Unresolved label:\"");
  appendText(line, textView(symbol.name));
  appendChar(line, '"');
  writeErrorLine(textView(line));
  ++state.errorCount;
}

[[noreturn]] void stopAtErrorGate() {
  FixedText<32> count{};
  appendDecimal(count, state.errorCount, 4);
  appendText(count, " Errors detected");
  screenLine(textView(count));
  screenLine("Compiler cannot continue");
  if (state.errorFileOpen) {
    checkFileOperation(closeTextOutput(state.errorFile));
    state.errorFileOpen = false;
  }
  abortAssembly();
}

void createHexDumpFile() {
  state.hexDumpFileOpen =
      reportFileError(createTextOutput(state.hexDumpFile, textView(state.hexDumpFileName)));
  if (state.hexDumpFileOpen) outputStarted(HEX_DUMP);
  if (!state.hexDumpFileOpen) {
    screenText("Error opening ASCII HEX file for output: ");
    screenLine(textView(state.hexDumpFileName));
  }
}

void openObjectFile() {
  checkFileOperation(createTextOutput(state.objectFile, textView(state.objectFileName)));
  outputStarted(OBJECT_FILE);
}

// The label listing's two sections, with every unresolved label reported where its
// entry stands.
void checkLabels() {
  ListingBlock block;
  block.end = block.bytes;
  if (state.labelSwitch) {
    state.labelFileOpen =
        reportFileError(createTextOutput(state.labelFile, textView(state.labelFileName)));
    if (state.labelFileOpen) outputStarted(LABEL_LISTING);
    if (state.labelFileOpen) putCellSection(block);
  }
  for (int i = 1; i <= state.symbolCount; ++i) {
    const Symbol& symbol = state.symbolTable[i];
    if (symbol.value == UNRESOLVED) {
      // The listing so far reaches the file before the report, so a failing write
      // ends the run where an unbuffered write would have.
      if (state.labelFileOpen) {
        sendBlock(block);
        checkFileOperation(flushTextOutput(state.labelFile));
      }
      reportUnresolved(symbol);
    }
    if (state.labelFileOpen) putSymbolLine(block, symbol);
  }
  if (state.labelFileOpen) {
    sendBlock(block);
    checkFileOperation(closeTextOutput(state.labelFile));
    outputFinished(LABEL_LISTING);
    state.labelFileOpen = false;
  }
}

}  // namespace

void finishAssembly() {
  checkLabels();
  screenLine("");
  if (state.errorCount != 0) stopAtErrorGate();
  if (state.binarySwitch) clearBinaryImage();
  if (state.listingFileOpen) writeWorkFile();
  if (state.hexSwitch) createHexDumpFile();
  openObjectFile();
  state.lineCounter = 0;
  writeObjectFile();
}
