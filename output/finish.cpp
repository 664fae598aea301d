#include "output/finish.h"

#include <cstring>

#include "base/assembler_state.h"
#include "base/checked_files.h"
#include "base/diagnostics.h"
#include "base/number_text.h"
#include "base/run_control.h"
#include "base/source_places.h"
#include "output/object_file.h"
#include "output/work_file.h"
#include "statements/extended_statement.h"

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

// Where the next line goes; a nearly full block is sent (written) first, and a failed
// write ends the run.
char* makeRoomForLine(ListingBlock& block) {
  if (block.end > block.bytes + sizeof block.bytes - LONGEST_LISTING_LINE) sendBlock(block);
  return block.end;
}

char* putLineEnd(char* p) {
  p[0] = '\r';
  p[1] = '\n';
  return p + 2;
}

// Section 1: every stored cell as the first phase left it, numbered from 1.
void putCellSection(ListingBlock& block) {
  const CodeCell* cell = state.codeImage + 1;
  const CodeCell* cellsEnd = cell + state.locationCounter;
  for (long number = 1; cell < cellsEnd; ++cell, ++number) {
    char* p = putFourColumnNumber(makeRoomForLine(block), number);
    p[0] = ' ';
    p[1] = cell->bytes[0];
    p[2] = cell->bytes[1];
    block.end = putLineEnd(p + 1 + cell->length);
  }
}

// Under --extended: the stored cells alone, each numbered as its location plus 1.
void putStoredCellSection(ListingBlock& block) {
  for (int number = 1; number <= EXTENDED_IMAGE_SIZE; ++number) {
    if (!state.placement.stored[number]) continue;
    const CodeCell& cell = state.codeImage[number];
    char* p = putFourColumnNumber(makeRoomForLine(block), number);
    p[0] = ' ';
    p[1] = cell.bytes[0];
    p[2] = cell.bytes[1];
    block.end = putLineEnd(p + 1 + cell.length);
  }
}

// Quirk: the position is the entry's raw value, so a constant shows as its negated
// value and an undefined label as -999. Built into each loop that lists the names: a
// call for every name costs more than its line.
[[gnu::always_inline]] inline void putSymbolLine(ListingBlock& block, const FieldText& name,
                                                 long value) {
  char* p = putText(makeRoomForLine(block), "Label: ");
  p = putText(p, textView(name));
  p = putText(p, "  Position:");
  block.end = putLineEnd(putDecimal(p, value, 0));
}

// Under --extended the positions read as in the program's own language: a label's
// location, a constant negated, -999 for a name without a value.
long extendedPosition(const ExtendedSymbol& symbol) {
  switch (symbol.kind) {
    case NameKind::LABEL: return symbol.value;
    case NameKind::CONSTANT:
    case NameKind::REGISTER: return -static_cast<long>(symbol.value);
    default: return UNRESOLVED;
  }
}

// Shown and copied to the error listing like an error report, but without a line
// reference; counted here. A label that a data item named gives that item's line.
// With --gnu-errors it names the line where the label was first used.
void reportUnresolvedName(const FieldText& name, int32_t statement, SourcePlace firstSeen) {
  FixedText<80> line = makeText<80>("Unresolved label:\"");
  appendText(line, textView(name));
  appendChar(line, '"');
  std::string_view echoed(line.bytes, line.length);  // without the line reference
  if (statement != 0) {
    appendText(line, "    Line ");
    appendDecimal(line, statement, 0);
  }
  writeErrorLine(textView(line));
  ++state.errorCount;
  echoReportAt(firstSeen, ReportKind::ERROR, echoed);
}

void reportUnresolved(int index) {
  reportUnresolvedName(state.symbolTable[index].name, state.data.referenceLine[index],
                       state.symbolHistories.symbol[index].firstSeen);
}

[[noreturn]] void stopAtErrorGate() {
  FixedText<32> count{};
  appendDecimal(count, state.errorCount, 4);
  appendText(count, " Errors detected");
  screenLine(textView(count));
  screenLine("Compiler cannot continue");
  if (state.errorFileOpen) {
    checkFileOperation(closeTextOutput(state.errorFile));
    errorListingClosed();
    state.errorFileOpen = false;
  }
  abortAssembly();
}

void createHexDumpFile() {
  state.hexDumpFileOpen =
      reportFileError(createTextOutput(state.hexDumpFile, textView(state.hexDumpFileName)));
  if (state.hexDumpFileOpen) outputStarted(HEX_DUMP);
  if (!state.hexDumpFileOpen) {
    FixedText<MAX_FILE_NAME + 64> line =
        makeText<MAX_FILE_NAME + 64>("Error opening ASCII HEX file for output: ");
    appendText(line, textView(state.hexDumpFileName));
    reportWarning(textView(line));
  }
}

void openObjectFile() {
  checkFileOperation(createTextOutput(state.objectFile, textView(state.objectFileName)));
  outputStarted(OBJECT_FILE);
}

// The listing so far reaches the file before a report, so a failing write ends the
// run where an unbuffered write would have.
void sendBeforeReport(ListingBlock& block) {
  if (!state.labelFileOpen) return;
  sendBlock(block);
  checkFileOperation(flushTextOutput(state.labelFile));
}

// Under --extended every name that was used and never defined names the statement
// that first used it.
void checkExtendedNames(ListingBlock& block) {
  const ExtendedState& extended = state.extended;
  for (int i = 1; i <= extended.symbolCount; ++i) {
    const ExtendedSymbol& symbol = extended.symbols[i];
    if (symbol.kind == NameKind::UNDEFINED) {
      sendBeforeReport(block);
      reportUnresolvedName(symbol.name, symbol.firstStatement, symbol.firstSeen);
    }
    if (state.labelFileOpen) putSymbolLine(block, symbol.name, extendedPosition(symbol));
  }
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
    if (state.labelFileOpen) {
      if (state.extendedSwitch) {
        putStoredCellSection(block);
      } else {
        putCellSection(block);
      }
    }
  }
  if (state.extendedSwitch) {
    checkExtendedNames(block);
  } else {
    for (int i = 1; i <= state.symbolCount; ++i) {
      const Symbol& symbol = state.symbolTable[i];
      if (symbol.value == UNRESOLVED) {
        sendBeforeReport(block);
        reportUnresolved(i);
      }
      if (state.labelFileOpen) putSymbolLine(block, symbol.name, symbol.value);
    }
  }
  if (state.labelFileOpen) {
    sendBlock(block);
    checkFileOperation(closeTextOutput(state.labelFile));
    outputFinished(LABEL_LISTING);
    state.labelFileOpen = false;
  }
}

}  // namespace

// Under --extended the values that waited for later names are settled around the
// label listing, when every name is defined; otherwise the names are reported there
// and the run stops at the gate.
void finishAssembly() {
  bool settle = state.extendedSwitch && everyNameDefined();
  if (settle) resolveWaitingConstants();
  checkLabels();
  if (settle) resolveWaitingCells();
  screenLine("");
  if (state.errorCount != 0) stopAtErrorGate();
  if (state.binarySwitch) clearBinaryImage();
  if (state.listingFileOpen) writeWorkFile();
  if (state.hexSwitch) createHexDumpFile();
  openObjectFile();
  state.lineCounter = 0;
  writeObjectFile();
}
