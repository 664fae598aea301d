#include "statements/line_assembly.h"

#include "base/assembler_state.h"
#include "base/checked_files.h"
#include "base/diagnostics.h"
#include "base/run_control.h"
#include "base/text_helpers.h"
#include "instrset/field_splitter.h"
#include "statements/encoding.h"
#include "statements/expressions.h"
#include "statements/symbol_table.h"

namespace {

// Quirk: a listing line keeps only the first 100 characters of a comment.
constexpr int COMMENT_LENGTH = 100;  // the ";" included

// A listing line: the source's 255 characters after 24 blanks can pass the 255 of
// a line of text, and a listing line is written whole.
using ListingLine = FixedText<512>;

struct SourceLine {
  std::string_view raw;
  FixedText<255> codePart;  // upper-cased, up to the first ";"
  FixedText<COMMENT_LENGTH + 1> comment;  // a blank and the comment, or empty
};

// Filled in place: the texts are large and a line's bytes are written only once.
void separateComment(const LineText& line, SourceLine& s) {
  s.raw = textView(line);
  std::size_t semicolon = s.raw.find(';');
  upperCaseInto(s.codePart, s.raw.substr(0, semicolon));
  clearText(s.comment);
  if (semicolon != std::string_view::npos) {
    appendChar(s.comment, ' ');
    appendText(s.comment, s.raw.substr(semicolon, COMMENT_LENGTH));
  }
}

void writeListingLine(const ListingLine& line) {
  if (!state.listingFileOpen) return;
  writeFileLine(state.listingFile, textView(line));
}

// Only the characters up to `length` are ever read, so the buffer is not cleared.
void startLine(ListingLine& line) { clearText(line); }

void startNumberedLine(ListingLine& line) {
  startLine(line);
  appendDecimal(line, state.lineCounter, 4);
}

// Unaligned, then filled with blanks to 8 columns.
void appendFilled(ListingLine& line, std::string_view text) {
  appendText(line, text);
  for (int pad = 8 - static_cast<int>(text.size()); pad > 0; --pad) appendChar(line, ' ');
}

std::string_view fieldText(const FieldList& fields, int n) { return textView(fields.field[n]); }

void listCommentLine(std::string_view raw) {
  if (!state.listingFileOpen) return;
  ListingLine line;
  startLine(line);
  appendAligned(line, "", 24);
  appendText(line, raw);
  writeListingLine(line);
}

// CONST and ORG: the directive's fields, then CONST's value or ORG's blanks.
void listDirectiveLine(const FieldList& fields, const SourceLine& s, std::string_view last,
                       int lastWidth) {
  if (!state.listingFileOpen) return;
  ListingLine line;
  startNumberedLine(line);
  appendAligned(line, fieldText(fields, 1), 37);
  appendAligned(line, fieldText(fields, 2), 8);
  appendAligned(line, last, lastWidth);
  appendText(line, textView(s.comment));
  writeListingLine(line);
}

void listInstructionLine(const FieldList& fields, const EncodedInstruction& code,
                         bool layoutB, const SourceLine& s) {
  if (!state.listingFileOpen) return;  // a line nobody writes is not built
  ListingLine line;
  startNumberedLine(line);
  appendText(line, "   ");
  appendAligned(line, textView(addressToHex(state.locationCounter)), 8);
  appendText(line, "  ");
  appendText(line, textView(code.opcode));
  appendText(line, textView(code.operand));
  appendAligned(line, "", isEmpty(code.operand) ? 4 : 2);
  if (layoutB) {
    appendAligned(line, fieldText(fields, 1), 8);
    appendAligned(line, fieldText(fields, 2), 8);
    appendAligned(line, fieldText(fields, 3), 8);
    appendFilled(line, fieldText(fields, 4));
  } else {
    appendAligned(line, "", 8);
    appendAligned(line, fieldText(fields, 1), 8);
    appendAligned(line, fieldText(fields, 2), 8);
    appendFilled(line, fieldText(fields, 3));
  }
  appendText(line, textView(s.comment));
  writeListingLine(line);
}

void includeFileLine(const FieldList& fields) {
  std::string_view name = fieldText(fields, 2);
  if (state.includeActive) {
    LineText warning = makeText<MAX_LINE>("Warning -- cannot nest include files.  ");
    appendText(warning, name);
    appendText(warning, " not used.");
    screenLine(textView(warning));
    return;
  }
  if (openTextInput(state.includeFile, name) != 0) {
    LineText warning = makeText<MAX_LINE>("Warning -- Error opening include file: ");
    appendText(warning, name);
    screenLine(textView(warning));
    return;
  }
  protectInputFile(name);
  state.includeActive = true;
  ListingLine line;
  startNumberedLine(line);
  appendText(line, "        >>>Including file: ");
  appendText(line, name);
  writeListingLine(line);
}

// Cells past the end of the code image are never written: the statement that does
// not fit is dropped, and the first such statement is reported.
void storeCells(const EncodedInstruction& code) {
  int cells = isEmpty(code.operand) ? 1 : 2;
  if (state.locationCounter + cells > CODE_IMAGE_SIZE) {
    if (!state.codeImageOverflowReported) {
      state.codeImageOverflowReported = true;
      reportError("Program too large for code image");
    }
    return;
  }
  setText(state.codeImage[++state.locationCounter], textView(code.opcode));
  if (cells == 2) setText(state.codeImage[++state.locationCounter], textView(code.operand));
}

void instructionLine(FieldList& fields, const SourceLine& s) {
  bool layoutB = !isEmpty(fields.field[3]);
  EncodedInstruction code;
  bool encoded = encodeInstruction(fields, code);
  listInstructionLine(fields, code, layoutB, s);
  if (encoded) {
    storeCells(code);
    return;
  }
  reportError("Syntax error>>> ", s.raw);
}

}  // namespace

void assembleLine(const LineText& line) {
  SourceLine s;
  separateComment(line, s);
  checkAbortKey();
  FieldList fields;  // filled by the splitter whenever it finds a field
  if (!splitFields(textView(s.codePart), fields)) {
    listCommentLine(s.raw);
    return;
  }
  ++state.lineCounter;
  std::string_view word = fieldText(fields, 1);
  if (word == "CONST") {
    addConstant(fieldText(fields, 2), hexConstantValue(fieldText(fields, 3)));
    listDirectiveLine(fields, s, fieldText(fields, 3), 8);
  } else if (word == "ORG") {
    // Quirk: ORG only says where the object output begins; the code stays at 0.
    state.originAddress = static_cast<int16_t>(hexConstantValue(fieldText(fields, 2)));
    listDirectiveLine(fields, s, "", 16);
  } else if (word == "INCLUDE") {
    includeFileLine(fields);
  } else {
    instructionLine(fields, s);
  }
}
