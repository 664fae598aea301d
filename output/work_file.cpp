#include "output/work_file.h"

#include "base/assembler_state.h"
#include "base/checked_files.h"
#include "base/diagnostics.h"
#include "base/run_control.h"
#include "statements/expressions.h"
#include "statements/symbol_table.h"

namespace {

// The references among the cells that a data line shows, where its record says that
// they stand; the rest of the line is the statement's text as written. Under
// --extended an instruction line whose operand waited has a record too, and every
// cell that waited holds its byte by now.
void replaceReferencesInCells(LineText& line, const CellsLine& data) {
  for (int k = 0; k < data.cells; ++k) {
    std::size_t slot = data.column + 2u * static_cast<unsigned>(k);
    if (slot + 1 >= line.length) break;
    const CodeCell& cell = state.codeImage[data.firstCell + k];
    if (state.extendedSwitch) {
      if (line.bytes[slot] != '^') continue;
      line.bytes[slot] = cell.bytes[0];
      line.bytes[slot + 1] = cell.bytes[1];
      continue;
    }
    int symbol = referencedSymbol(cell);
    if (symbol == 0) continue;
    CodeCell digits = byteToHex(state.symbolTable[symbol].value & 0xFF);
    line.bytes[slot] = digits.bytes[0];
    line.bytes[slot + 1] = digits.bytes[1];
  }
}

// The record of the listing's line `number` when it has one, else null;
// `next` walks the records, which are in the order of their lines.
const CellsLine* cellsLineNumbered(uint64_t number, int& next) {
  const ListingLines& listing = state.listing;
  while (next < listing.cellsLineCount && listing.cellsLine[next].line < number) ++next;
  if (next < listing.cellsLineCount && listing.cellsLine[next].line == number)
    return &listing.cellsLine[next];
  return nullptr;
}

}  // namespace

// Only the part before the first ";" is scanned, so a "^" in a comment stays. Quirk:
// the reference to symbol 27 is "^;", and its ";" counts as that first ";".
// A "^" that names no symbol, or ends the line, is left as it is.
void replaceReferences(LineText& line) {
  std::string_view text = textView(line);
  std::size_t first = text.find('^');
  if (first == std::string_view::npos) return;
  std::size_t semicolon = text.find(';');
  std::size_t scanEnd = semicolon == std::string_view::npos ? text.size() : semicolon + 1;
  if (scanEnd <= 1) return;
  // Only the "^"s are visited: a replacement writes hex digits, never a "^".
  std::size_t last = scanEnd < line.length ? scanEnd : line.length - 1u;  // i + 1 < length
  for (std::size_t i = first; i < last; i = text.find('^', i + 1)) {
    CodeCell cell = makeText<2>(std::string_view(line.bytes + i, 2));
    int symbol = referencedSymbol(cell);
    if (symbol == 0) continue;
    CodeCell digits = byteToHex(state.symbolTable[symbol].value & 0xFF);
    line.bytes[i] = digits.bytes[0];
    line.bytes[i + 1] = digits.bytes[1];
  }
}

void writeWorkFile() {
  if (state.listingFileOpen) checkFileOperation(closeTextOutput(state.listingFile));
  TextInputFile& temporary = state.temporaryListing;
  if (!reportFileError(openTextInput(temporary, textView(state.listingFileName)))) {
    reportWarning("Work file error");  // Quirk: without the full stop of the one below
    removeUnfinishedOutput(TEMPORARY_LISTING);
    return;
  }
  if (!reportFileError(createTextOutput(state.workFile, textView(state.workFileName)))) {
    checkFileOperation(closeTextInput(temporary));
    reportWarning("Work file error.");
    removeUnfinishedOutput(TEMPORARY_LISTING);
    return;
  }
  outputStarted(WORK_FILE);
  LineText line{};
  uint64_t number = 0;  // of the listing's lines taken so far
  int next = 0;
  // Lines without a reference go over as they are, many at a time.
  for (;;) {
    std::size_t copied;
    checkFileOperation(copyTextLines(temporary, state.workFile, MAX_LINE, '^', copied));
    number += copied;
    if (!readFileLine(temporary, line)) break;
    const CellsLine* cells = cellsLineNumbered(++number, next);
    if (cells != nullptr) {
      replaceReferencesInCells(line, *cells);
    } else {
      replaceReferences(line);
    }
    writeFileLine(state.workFile, textView(line));
  }
  checkFileOperation(closeTextInput(temporary));
  checkFileOperation(removeFile(textView(state.listingFileName)));
  outputFinished(TEMPORARY_LISTING);
  checkFileOperation(closeTextOutput(state.workFile));
  outputFinished(WORK_FILE);
  state.listingFileOpen = false;
}
