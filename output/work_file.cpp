#include "output/work_file.h"

#include "base/assembler_state.h"
#include "base/checked_files.h"
#include "base/diagnostics.h"
#include "base/run_control.h"
#include "statements/expressions.h"
#include "statements/symbol_table.h"

namespace {

bool isBlankAt(const LineText& line, std::size_t i) {
  return i < line.length && line.bytes[i] == ' ';
}

int hexValueAt(const LineText& line, std::size_t i) {
  if (i >= line.length || !isHexDigit(line.bytes[i])) return -1;
  return hexValue(line.bytes[i]);
}

// A line of a data statement shows its bytes after the address of the first of them:
// the first line (with its line number) two bytes, each further line four. Any other
// listing line that shows an address shows an instruction's, and no data cell lies
// there. Gives false for a line that is none of a data statement's.
bool replaceDataReferences(LineText& line) {
  std::size_t i = 0;
  while (isBlankAt(line, i)) ++i;
  // A line number never begins with 0; an address always does.
  bool firstLine = i < line.length && line.bytes[i] >= '1' && line.bytes[i] <= '9';
  if (firstLine) {
    while (i < line.length && line.bytes[i] >= '0' && line.bytes[i] <= '9') ++i;
    while (isBlankAt(line, i)) ++i;
  }
  if (i >= line.length || line.bytes[i] != '0') return false;
  int location = 0;
  for (std::size_t k = i + 1; k < i + 4; ++k) {
    int digit = hexValueAt(line, k);
    if (digit < 0) return false;
    location = location * 16 + digit;
  }
  if (!isBlankAt(line, i + 4) || !isBlankAt(line, i + 5)) return false;
  // Under --extended the stored cells need not end at locationCounter; a data cell is
  // always a stored one.
  int cells = state.extendedSwitch ? EXTENDED_IMAGE_SIZE : state.locationCounter;
  if (location >= cells || !state.data.cell[location + 1]) return false;
  std::size_t slot = i + 6;
  int slots = firstLine ? 2 : 4;
  for (int k = 0; k < slots && location + k < cells; ++k, slot += 2) {
    if (slot + 1 >= line.length) break;
    const CodeCell& cell = state.codeImage[location + k + 1];
    if (line.bytes[slot] != '^' || cell.bytes[0] != '^' || cell.bytes[1] != line.bytes[slot + 1])
      continue;
    int symbol = referencedSymbol(cell);
    if (symbol == 0) continue;
    CodeCell digits = byteToHex(state.symbolTable[symbol].value & 0xFF);
    line.bytes[slot] = digits.bytes[0];
    line.bytes[slot + 1] = digits.bytes[1];
  }
  return true;
}

}  // namespace

// Only the part before the first ";" is scanned, so a "^" in a comment stays. Quirk:
// the reference to symbol 27 is "^;", and its ";" counts as that first ";".
// A "^" that names no symbol, or ends the line, is left as it is.
void replaceReferences(LineText& line) {
  if (state.data.stored && replaceDataReferences(line)) return;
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
  if (!reportFileError(createTextOutput(state.listingFile, textView(state.workFileName)))) {
    checkFileOperation(closeTextInput(temporary));
    reportWarning("Work file error.");
    removeUnfinishedOutput(TEMPORARY_LISTING);
    return;
  }
  outputStarted(WORK_FILE);
  LineText line{};
  // Lines without a reference go over as they are, many at a time.
  for (;;) {
    checkFileOperation(copyTextLines(temporary, state.listingFile, MAX_LINE, '^'));
    if (!readLineUnlessAtEnd(temporary, line)) break;
    replaceReferences(line);
    writeFileLine(state.listingFile, textView(line));
  }
  checkFileOperation(closeTextInput(temporary));
  checkFileOperation(removeFile(textView(state.listingFileName)));
  outputFinished(TEMPORARY_LISTING);
  checkFileOperation(closeTextOutput(state.listingFile));
  outputFinished(WORK_FILE);
  state.listingFileOpen = false;
}
