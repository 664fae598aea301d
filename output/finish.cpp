#include "output/finish.h"

#include "cmdline/command_line.h"
#include "output/object_file.h"
#include "output/work_file.h"
#include "run/assembler_state.h"
#include "run/diagnostics.h"
#include "run/run_sequence.h"

namespace {

TextOutputFile labelFile{};

void writeLabelLine(std::string_view text) {
  checkFileOperation(writeText(labelFile, text));
  checkFileOperation(writeLineEnd(labelFile));
}

// Section 1: every stored cell as the first phase left it, numbered from 1.
void writeCellSection() {
  for (int k = 1; k <= state.locationCounter; ++k) {
    FixedText<16> line{};
    appendDecimal(line, k, 4);
    appendChar(line, ' ');
    appendText(line, textView(state.codeImage[k]));
    writeLabelLine(textView(line));
  }
}

void writeSymbolLine(const Symbol& symbol) {
  FixedText<64> line = makeText<64>("Label: ");
  appendText(line, textView(symbol.name));
  appendText(line, "  Position:");
  appendDecimal(line, symbol.value, 0);
  writeLabelLine(textView(line));
}

void reportUnresolved(const Symbol& symbol) {
  FixedText<64> line = makeText<64>("Unresolved label:\"");
  appendText(line, textView(symbol.name));
  appendChar(line, '"');
  screenLine(textView(line));
  ++state.errorCount;
  if (state.errorFileOpen) {
    checkFileOperation(writeText(state.errorFile, textView(line)));
    checkFileOperation(writeLineEnd(state.errorFile));
  }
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

}  // namespace

void finishAssembly() {
  if (state.labelSwitch) {
    state.labelFileOpen = reportFileError(createTextOutput(labelFile, textView(state.labelFileName)));
    if (state.labelFileOpen) {
      writeCellSection();
    }
  }
  bool unresolvedSeen = false;
  for (int i = 1; i <= state.symbolCount; ++i) {
    const Symbol& symbol = state.symbolTable[i];
    if (symbol.value == UNRESOLVED) {
      // The listing so far reaches the file before the report, so a failing write
      // ends the run where an unbuffered write would have.
      if (state.labelFileOpen) checkFileOperation(flushTextOutput(labelFile));
      reportUnresolved(symbol);
      unresolvedSeen = true;
    }
    if (state.labelFileOpen) writeSymbolLine(symbol);
  }
  if (state.labelFileOpen) {
    checkFileOperation(closeTextOutput(labelFile));
    state.labelFileOpen = false;
  }
  screenLine("");
  if (unresolvedSeen || state.errorCount != 0) stopAtErrorGate();
  if (state.binarySwitch) clearBinaryImage();
  if (state.listingFileOpen) writeWorkFile();
  if (state.hexSwitch) createHexDumpFile();
  openObjectFile();
  state.lineCounter = 0;
  writeObjectFile();
}

void openObjectFile() {
  if (state.binarySwitch) state.binaryFileName = baseNameWith(".BIN");
  state.objectFileName = baseNameWith(".OBJ");
  checkFileOperation(createTextOutput(state.objectFile, textView(state.objectFileName)));
}
