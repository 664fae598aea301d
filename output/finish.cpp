#include "output/finish.h"

#include "base/assembler_state.h"
#include "base/checked_files.h"
#include "base/diagnostics.h"
#include "base/run_control.h"
#include "output/object_file.h"
#include "output/work_file.h"

namespace {

// Section 1: every stored cell as the first phase left it, numbered from 1.
void writeCellSection() {
  char line[16];
  for (int k = 1; k <= state.locationCounter; ++k) {
    const CodeCell& cell = state.codeImage[k];
    char* p = putDecimal(line, k, 4);
    *p++ = ' ';
    p[0] = cell.bytes[0];
    p[1] = cell.bytes[1];
    p += cell.length;
    writeFileLine(state.labelFile, std::string_view(line, static_cast<std::size_t>(p - line)));
  }
}

// Quirk: the position is the entry's raw value, so a constant shows as its negated
// value and an undefined label as -999, as in the original.
void writeSymbolLine(const Symbol& symbol) {
  FixedText<64> line = makeText<64>("Label: ");
  appendText(line, textView(symbol.name));
  appendText(line, "  Position:");
  appendDecimal(line, symbol.value, 0);
  writeFileLine(state.labelFile, textView(line));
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
  if (!state.hexDumpFileOpen) {
    screenText("Error opening ASCII HEX file for output: ");
    screenLine(textView(state.hexDumpFileName));
  }
}

void openObjectFile() {
  checkFileOperation(createTextOutput(state.objectFile, textView(state.objectFileName)));
}

// The label listing's two sections, with every unresolved label reported where its
// entry stands.
void checkLabels() {
  if (state.labelSwitch) {
    state.labelFileOpen =
        reportFileError(createTextOutput(state.labelFile, textView(state.labelFileName)));
    if (state.labelFileOpen) writeCellSection();
  }
  for (int i = 1; i <= state.symbolCount; ++i) {
    const Symbol& symbol = state.symbolTable[i];
    if (symbol.value == UNRESOLVED) {
      // The listing so far reaches the file before the report, so a failing write
      // ends the run where an unbuffered write would have.
      if (state.labelFileOpen) checkFileOperation(flushTextOutput(state.labelFile));
      reportUnresolved(symbol);
    }
    if (state.labelFileOpen) writeSymbolLine(symbol);
  }
  if (state.labelFileOpen) {
    checkFileOperation(closeTextOutput(state.labelFile));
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
