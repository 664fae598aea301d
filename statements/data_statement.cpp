#include "statements/data_statement.h"

#include <algorithm>
#include <string_view>

#include "base/checked_files.h"
#include "base/diagnostics.h"
#include "base/source_places.h"
#include "base/text_helpers.h"
#include "instrset/field_splitter.h"
#include "instrset/instruction_set.h"
#include "statements/code_image.h"
#include "statements/expressions.h"
#include "statements/extended_statement.h"
#include "statements/listing.h"
#include "statements/placement.h"
#include "statements/strict_checks.h"
#include "statements/symbol_table.h"

namespace {

constexpr std::size_t NONE = std::string_view::npos;
constexpr int FIRST_LINE_BYTES = 2;  // the code column of an instruction line
constexpr int CONTINUATION_BYTES = 4;

// A line of 255 characters holds fewer bytes than characters.
struct DataBytes {
  CodeCell cell[MAX_LINE];
  int count;
};

// What the items of a statement gave: their bytes and where they end, at the comment's
// ";" or at the end of the line.
struct DataItems {
  DataBytes bytes;
  std::size_t start, end;
};

void addByte(DataBytes& bytes, const CodeCell& cell) {
  if (bytes.count < MAX_LINE) bytes.cell[bytes.count++] = cell;
}

// A text from its opening quote: one byte for each character, "" for one quote.
// Gives the place past the closing quote, or NONE when there is none.
std::size_t readText(std::string_view raw, std::size_t i, DataBytes& bytes) {
  for (++i; i < raw.size(); ++i) {
    if (raw[i] == '"') {
      if (i + 1 == raw.size() || raw[i + 1] != '"') return i + 1;
      ++i;
    }
    addByte(bytes, byteToHex(charCode(raw[i])));
  }
  return NONE;
}

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Terms of token characters joined by single signs, one sign allowed in front; a term
// of one or two characters is a hex number, a longer one a name, which begins with a
// letter. A number of three digits is no byte, nor a sum too long for an expression.
bool readsAsByte(std::string_view item) {
  std::size_t i = 0;
  bool sum = false;
  if (item[0] == '+' || item[0] == '-') {
    ++i;
    sum = true;
  }
  for (;;) {
    std::size_t start = i;
    while (i < item.size() && isTokenCharacter(item[i])) ++i;
    std::size_t length = i - start;
    if (length == 0) return false;
    if (length <= 2) {
      if (!isHexDigit(item[start]) || (length == 2 && !isHexDigit(item[start + 1]))) return false;
    } else if (isDecimalDigit(item[start])) {
      return false;
    }
    if (i == item.size()) return !sum || item.size() <= FIELD_LENGTH;
    if (item[i] != '+' && item[i] != '-') return false;
    ++i;
    sum = true;
  }
}

// A label not yet defined keeps the line of the first data item that named it.
void noteReferenceLine(const CodeCell& cell) {
  int symbol = referencedSymbol(cell);
  if (symbol != 0 && state.symbolTable[symbol].value == UNRESOLVED &&
      state.data.referenceLine[symbol] == 0)
    state.data.referenceLine[symbol] = state.lineCounter;
}

// An item that is no text: upper-cased as the code part of a line, then evaluated.
// Under --extended it is an expression of that language, and "$" is the statement's
// first byte.
void readExpression(std::string_view item, DataBytes& bytes) {
  if (state.extendedSwitch) {
    CodeCell cell{};
    int location = state.locationCounter;
    if (extendedDataItem(item, location, location + 1 + bytes.count, cell)) addByte(bytes, cell);
    return;
  }
  FixedText<MAX_LINE> upper = upperCase(item);
  std::string_view text = textView(upper);
  if (!readsAsByte(text)) {
    reportError("Data item is not a byte >>> ", item);
    return;
  }
  FieldText value = evaluateExpression(text);
  CodeCell cell{};
  if (value.length == 1) {
    cell = CodeCell{2, {'0', value.bytes[0]}};
  } else {
    cell = makeText<2>(textView(value));
  }
  noteReferenceLine(cell);
  addByte(bytes, cell);
}

// Where an item that is no text ends: at a "," or ";", which under --extended may
// stand inside a character's quotes.
std::size_t itemEnd(std::string_view raw, std::size_t i) {
  if (state.extendedSwitch) return extendedItemEnd(raw, i);
  while (i < raw.size() && raw[i] != ',' && raw[i] != ';') ++i;
  return i;
}

// The items from `start` on, each reported where it is bad; reading goes on after a
// bad item with the next one, except after a text that is never closed.
DataItems readItems(std::string_view raw, std::size_t start) {
  DataItems items{};
  items.start = start;
  std::size_t i = start;
  if (i == raw.size() || raw[i] == ';') {
    reportError("Data statement without items");
    items.end = i;
    return items;
  }
  for (;;) {
    i = skipBlanks(raw, i);
    std::size_t itemStart = i;
    if (i < raw.size() && raw[i] == '"') {
      i = readText(raw, i, items.bytes);
      if (i == NONE) {
        reportError("Data text without closing quote >>> ", raw.substr(itemStart));
        items.end = raw.size();
        return items;
      }
      i = skipBlanks(raw, i);
      if (i < raw.size() && raw[i] != ',' && raw[i] != ';') {
        while (i < raw.size() && raw[i] != ',' && raw[i] != ';') ++i;
        reportError("Data item is not a byte >>> ",
                    withoutTrailingBlanks(raw.substr(itemStart, i - itemStart)));
      }
    } else {
      i = itemEnd(raw, i);
      std::string_view item = withoutTrailingBlanks(raw.substr(itemStart, i - itemStart));
      if (item.empty()) {
        reportError("Empty data item");
      } else {
        readExpression(item, items.bytes);
      }
    }
    if (i == raw.size() || raw[i] == ';') break;
    ++i;  // past the comma: an item follows
  }
  items.end = i;
  return items;
}

// Four digits, not addressToHex's "0" and three: a data statement past the image
// shows where it stood.
char* putAddress(char* p, int location) {
  return putText(putText(p, "    "), textView(fourHexDigits(location)));
}

char* putCells(char* p, const DataBytes& bytes, int first, int count) {
  for (int k = first; k < first + count && k < bytes.count; ++k)
    p = putText(p, textView(bytes.cell[k]));
  return p;
}

// The first line: the line number, the address, the first two bytes in the code
// column, the label and the mnemonic as on an instruction line, then the items as
// written and the comment. Each further line: the address and the next four bytes.
void listDataStatement(const FieldList& fields, bool labelled, std::string_view raw,
                       const DataItems& items, const DataBytes& shown) {
  if (!state.listingFileOpen) return;
  char text[1024];
  char* p = putDecimal(text, state.lineCounter, 4);
  p = putAddress(putText(p, "   "), state.locationCounter);
  p = putText(p, "  ");
  char* code = p;
  p = putCells(p, shown, 0, FIRST_LINE_BYTES);
  while (p < code + 2 * FIRST_LINE_BYTES + 2) *p++ = ' ';
  p = labelled ? putAligned(p, fields.field[1], 8) : putBlanks(p, 8);
  p = putAligned(p, fields.field[labelled ? 2 : 1], 8);
  std::string_view written =
      withoutTrailingBlanks(raw.substr(items.start, items.end - items.start));
  if (!written.empty()) p = putText(putText(p, " "), written);
  if (items.end < raw.size()) p = putText(putText(p, " "), raw.substr(items.end, COMMENT_LENGTH));
  listLine(std::string_view(text, static_cast<std::size_t>(p - text)));
  int first = state.locationCounter + 1;
  if (shown.count > 0) noteListedCells(code - text, first, std::min(shown.count, FIRST_LINE_BYTES));
  for (int k = FIRST_LINE_BYTES; k < shown.count; k += CONTINUATION_BYTES) {
    p = putAddress(putText(text, "       "), state.locationCounter + k);
    code = putText(p, "  ");
    p = putCells(code, shown, k, CONTINUATION_BYTES);
    listLine(std::string_view(text, static_cast<std::size_t>(p - text)));
    noteListedCells(code - text, first + k, std::min(shown.count - k, CONTINUATION_BYTES));
  }
}

void storeData(const DataBytes& bytes) {
  for (int k = 0; k < bytes.count; ++k) {
    int cell = ++state.locationCounter;
    state.codeImage[cell] = bytes.cell[k];
    state.data.cell[cell] = true;
    noteCellPlace(cell);
  }
}

}  // namespace

void assembleDataStatement(const LexedLine& lexed, const Statement& statement,
                           const LineText& line) {
  const FieldList& fields = lexed.fields;
  std::string_view raw = textView(line);
  bool labelled = statement.mnemonicField == 2;
  if (labelled && state.extendedSwitch) {
    defineStatementLabel(withoutColon(fields.field[1]), false);
  } else if (labelled) {
    checkLabelName(fields.field[1]);
    defineSymbol(fields.field[1], SymbolMode::DEFINE);
  }
  int mark = waitingMark();
  // The items begin with the field after the mnemonic, or where the code part ends.
  int items = statement.mnemonicField + 1;
  std::size_t start = lexed.count >= items ? lexed.span[items].start : lexed.comment;
  int32_t errorsBefore = state.errorCount;
  DataItems read = readItems(raw, start);
  bool stored = state.errorCount == errorsBefore && roomInCodeImage(read.bytes.count);
  static const DataBytes NOTHING{};
  listDataStatement(fields, labelled, raw, read, stored ? read.bytes : NOTHING);
  if (state.extendedSwitch) settleStatement(mark, stored);
  if (stored) {
    storeData(read.bytes);
  } else if (state.extendedSwitch) {
    skipRefusedCells(read.bytes.count);
  }
}
