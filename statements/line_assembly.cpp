#include "statements/line_assembly.h"

#include <cstring>

#include "base/assembler_state.h"
#include "base/checked_files.h"
#include "base/diagnostics.h"
#include "base/number_text.h"
#include "base/run_control.h"
#include "base/source_places.h"
#include "instrset/field_splitter.h"
#include "statements/code_image.h"
#include "statements/data_statement.h"
#include "statements/encoding.h"
#include "statements/expressions.h"
#include "statements/extended_reading.h"
#include "statements/extended_statement.h"
#include "statements/listing.h"
#include "statements/placement.h"
#include "statements/statement.h"
#include "statements/strict_checks.h"
#include "statements/symbol_table.h"

namespace {

struct SourceLine {
  std::string_view raw;      // as read, not upper-cased
  std::string_view comment;  // from the first ";", at most 100 characters; or empty
};

// A listing line of a statement is built in place, left to right, and written whole.
// Its room holds the longest line (an instruction line of long fields and a comment,
// or an include line) and the 30 bytes that a field copy always moves.
struct ListingLine {
  char text[512];
};

// Unaligned, then filled with blanks to 8 columns.
char* putFilled(char* p, const FieldText& field) {
  char* end = putField(p, field);
  std::memset(end, ' ', 8);
  return field.length < 8 ? p + 8 : end;
}

char* putLineNumber(char* p) { return putFourColumnNumber(p, state.lineCounter); }

// The comment with its blank in front, or nothing.
char* putComment(char* p, const SourceLine& s) {
  if (s.comment.empty()) return p;
  *p++ = ' ';
  return putText(p, s.comment);
}

void writeListingLine(const ListingLine& line, const char* end) {
  std::size_t length = static_cast<std::size_t>(end - line.text);
  listLine(std::string_view(line.text, length));
}

// A comment or blank line: the source line after 24 blanks, put straight into the
// listing's buffer.
[[gnu::noinline]] void listCommentLine(const LineText& source) {
  if (!state.listingFileOpen) return;
  writeFileLineAfterBlanks(state.listingFile, 24, textView(source));
  ++state.listing.written;
}

// CONST and ORG: the directive's fields, then CONST's value or ORG's 16 blanks.
void listDirectiveLine(const FieldList& fields, const SourceLine& s, bool withValue) {
  if (!state.listingFileOpen) return;
  ListingLine line;
  char* p = putLineNumber(line.text);
  p = putAligned(p, fields.field[1], 37);
  p = putAligned(p, fields.field[2], 8);
  p = withValue ? putAligned(p, fields.field[3], 8) : putBlanks(p, 16);
  writeListingLine(line, putComment(p, s));
}

// The number, the address and the code, the same in both layouts. Only the extended
// language reaches 1000 (a statement past 0FFF, which is refused), so only its lines
// put the address's first digit; the program's own put "0" for it.
[[gnu::always_inline]] inline char* putCodePart(char* p, const EncodedInstruction& code,
                                                bool extended) {
  p = putLineNumber(p);
  p = putText(p, "       0");  // three blanks, then the address in 8 columns
  unsigned address = static_cast<unsigned>(state.locationCounter);
  if (extended && address > 0xFFF) p[-1] = hexDigit((address >> 12) & 15);
  *p++ = hexDigit((address >> 8) & 15);
  *p++ = hexDigit((address >> 4) & 15);
  *p++ = hexDigit(address & 15);
  p = putBlanks(p, 2);
  p = putField(p, code.opcode);
  p = putField(p, code.operand);
  putBlanks(p, 4);  // the two past a shown operand are overwritten
  return p + (isEmpty(code.operand) ? 4 : 2);
}

// A source line of three or more fields (as split, before encoding) fills the label
// column with its first field; a shorter one leaves that column blank. Gives where
// the operand cell stands on the line, or 0 when no line is written.
[[gnu::always_inline]] inline std::size_t listInstructionLine(const FieldList& fields,
                                                              const EncodedInstruction& code,
                                                              bool threeOrMoreFields,
                                                              const SourceLine& s, bool extended) {
  if (!state.listingFileOpen) return 0;  // a line nobody writes is not built
  ListingLine line;
  char* p = putCodePart(line.text, code, extended);
  // The operand is followed by two blanks, or four stand in its place.
  std::size_t operandColumn = static_cast<std::size_t>(p - line.text) -
                              (isEmpty(code.operand) ? 4u : 2u + code.operand.length);
  if (threeOrMoreFields) {
    p = putAligned(p, fields.field[1], 8);
    p = putAligned(p, fields.field[2], 8);
    p = putAligned(p, fields.field[3], 8);
    p = putFilled(p, fields.field[4]);
  } else {
    p = putBlanks(p, 8);
    p = putAligned(p, fields.field[1], 8);
    p = putAligned(p, fields.field[2], 8);
    p = putFilled(p, fields.field[3]);
  }
  writeListingLine(line, putComment(p, s));
  return operandColumn;
}

// An include file that is not read is a warning; with --strict, a counted error.
void includeFileLine(std::string_view name) {
  if (state.includeActive) {
    if (state.strictSwitch) {
      reportError("Include file not used, include files cannot nest: ", name);
      return;
    }
    LineText warning = makeText<MAX_LINE>("Warning -- cannot nest include files.  ");
    appendText(warning, name);
    appendText(warning, " not used.");
    reportWarning(textView(warning));
    return;
  }
  if (openTextInputUnlessWritten(state.includeFile, name) != 0) {
    if (state.strictSwitch) {
      reportError("Error opening include file: ", name);
      return;
    }
    LineText warning = makeText<MAX_LINE>("Warning -- Error opening include file: ");
    appendText(warning, name);
    reportWarning(textView(warning));
    return;
  }
  protectInputFile(name);
  state.includeActive = true;
  state.places.includeFile = registerPlaceFile(name);
  state.places.includeLinesRead = 0;
  if (!state.listingFileOpen) return;
  ListingLine line;
  char* p = putText(putLineNumber(line.text), "        >>>Including file: ");
  writeListingLine(line, putText(p, name));
}

// The first two characters of a code text.
void storeCell(CodeCell& cell, const FieldText& text) {
  cell.bytes[0] = text.bytes[0];
  cell.bytes[1] = text.bytes[1];
  cell.length = text.length < 2 ? text.length : 2;
}

[[gnu::always_inline]] inline bool storeCells(const EncodedInstruction& code) {
  int cells = isEmpty(code.operand) ? 1 : 2;
  if (!roomInCodeImage(cells)) {
    if (state.extendedSwitch) skipRefusedCells(cells);
    return false;
  }
  storeCell(state.codeImage[++state.locationCounter], code.opcode);
  noteCellPlace(state.locationCounter);
  if (cells == 2) {
    storeCell(state.codeImage[++state.locationCounter], code.operand);
    noteCellPlace(state.locationCounter);
  }
  return true;
}

void instructionLine(FieldList& fields, const Statement& statement, const SourceLine& s) {
  bool threeOrMoreFields = !isEmpty(fields.field[3]);
  EncodedInstruction code;
  bool encoded = encodeInstruction(fields, statement, code);
  listInstructionLine(fields, code, threeOrMoreFields, s, false);
  if (encoded) {
    storeCells(code);
    return;
  }
  reportError("Syntax error>>> ", s.raw);
}

// Under --extended: the statement's fields as the extended rules read them, listed
// as the program's own language lists its fields: the label, the mnemonic, the
// operand up to and with its "#", and the immediate.
void extendedInstructionLine(const ExtendedStatement& statement, LexedLine& lexed,
                             const SourceLine& s) {
  // The fields are listed as they stand after encoding, which puts the operand's form
  // and its immediate in place of the operand's fields.
  FieldList& shown = lexed.fields;
  bool labelled = statement.mnemonicField == 2;
  if (labelled) defineStatementLabel(statement.label, statement.kind == ExtendedKind::LABEL);
  const FieldText& mnemonic = lexed.fields.field[statement.mnemonicField];
  EncodedInstruction code;
  clearText(code.opcode);
  clearText(code.operand);
  if (statement.kind == ExtendedKind::LABEL) {
    listInstructionLine(shown, code, false, s, true);  // it takes the next byte's location
    return;
  }
  // The fields past the operand's are not listed; those past the last are empty.
  for (int n = statement.mnemonicField + 3; n <= lexed.count; ++n) clearText(shown.field[n]);
  int mark = waitingMark();
  LineText registers;  // the operand with its register names put as their registers
  bool renamed = state.extended.registerNames != 0 &&
                 substituteRegisterNames(statement.normalOperand, registers);
  bool encoded = encodeExtendedInstruction(
      mnemonic, *statement.mnemonic, renamed ? textView(registers) : statement.normalOperand, code,
      shown, statement.mnemonicField + 1, renamed ? nullptr : statement.wholeField);
  // As in the program's own language, a line of three fields or more (a label, the
  // mnemonic and an operand) puts its first field in the label column.
  std::size_t column =
      listInstructionLine(shown, code, labelled && !statement.operand.empty(), s, true);
  if (column != 0 && !isEmpty(code.operand) && code.operand.bytes[0] == '^')
    noteListedCells(column, state.locationCounter + 2, 1);
  int cell = state.locationCounter + 1;
  bool stored = encoded && storeCells(code);
  settleStatement(mark, stored);
  if (stored) notePlacedInstruction(mnemonic, shown.field[statement.mnemonicField + 1], cell);
  if (!encoded) reportError("Syntax error>>> ", s.raw);
}

// The extended language: its own reading of the fields, on the same line path. Out
// of line, and the listing and storing steps that both languages share are expanded
// into each caller, so that the program's own statements pay nothing for it.
[[gnu::noinline]] void assembleExtendedStatement(LexedLine& lexed, SourceLine& s,
                                                 const LineText& line) {
  LineText buffer;  // of the normalized operand, when it is more than one field
  ExtendedStatement statement;
  readExtendedStatement(lexed, line, buffer, statement);
  if (statement.codeEnd != lexed.comment)  // a ";" in quotes: the comment begins later
    s.comment = statement.codeEnd < s.raw.size() ? s.raw.substr(statement.codeEnd, COMMENT_LENGTH)
                                                 : std::string_view{};
  const FieldList& fields = lexed.fields;
  switch (statement.kind) {
    case ExtendedKind::CONSTANT: {
      defineNamedConstant(statement.name, statement.operand);
      FieldList shown = fields;  // the value as it was read, blanks and all
      shown.field[3] = makeText<FIELD_LENGTH>(statement.normalOperand);
      listDirectiveLine(shown, s, true);
      break;
    }
    case ExtendedKind::REGISTER:
      defineRegisterName(statement.name, statement.normalOperand);
      listDirectiveLine(fields, s, true);
      break;
    case ExtendedKind::ORIGIN:
      placeOrigin(makeText<FIELD_LENGTH>(statement.normalOperand));
      moveLoneLabels(state.locationCounter);
      listDirectiveLine(fields, s, false);
      break;
    case ExtendedKind::RADIX:
      setRadix(statement.operand);
      listDirectiveLine(fields, s, false);
      break;
    case ExtendedKind::INCLUDE:  // INCLUDE "name" as well as INCLUDE name
      includeFileLine(textView(unquoted(includeFileName(lexed, s.raw))));
      break;
    case ExtendedKind::DATA:
      assembleDataStatement(
          lexed, Statement{StatementKind::DATA, statement.mnemonicField, statement.mnemonic}, line);
      break;
    case ExtendedKind::INSTRUCTION:
    case ExtendedKind::LABEL: extendedInstructionLine(statement, lexed, s); break;
  }
}

// The lexer says where the comment begins; its fields are those of the code part.
// What the statement is, is decided here, once.
[[gnu::noinline]] void assembleStatement(const LineText& line) {
  SourceLine s{textView(line), {}};
  LexedLine lexed;
  lexSourceLine(line, lexed);
  if (lexed.comment < s.raw.size()) s.comment = s.raw.substr(lexed.comment, COMMENT_LENGTH);
  ++state.lineCounter;
  if (state.extendedSwitch) {
    assembleExtendedStatement(lexed, s, line);
    return;
  }
  FieldList& fields = lexed.fields;
  Statement statement = classifyStatement(fields);
  // A data statement's items are read whole, not as fields.
  if (statement.kind != StatementKind::DATA) checkStatementFields(lexed, statement, s.raw);
  switch (statement.kind) {
    case StatementKind::CONSTANT:
      checkDirectiveComplete(lexed, s.raw);
      checkConstantName(fields.field[2]);
      addConstant(textView(fields.field[2]), hexConstantValue(textView(fields.field[3])));
      listDirectiveLine(fields, s, true);
      break;
    case StatementKind::ORIGIN:
      checkDirectiveComplete(lexed, s.raw);
      // Quirk: ORG only says where the object output begins; the code stays at 0.
      state.originAddress = static_cast<int16_t>(hexConstantValue(textView(fields.field[2])));
      checkOrigin(state.originAddress, fields.field[2]);
      listDirectiveLine(fields, s, false);
      break;
    case StatementKind::INCLUDE: includeFileLine(textView(includeFileName(lexed, s.raw))); break;
    case StatementKind::DATA: assembleDataStatement(lexed, statement, line); break;
    case StatementKind::INSTRUCTION: instructionLine(fields, statement, s); break;
  }
}

}  // namespace

// Most lines without code are comments: they take the short way.
void assembleLine(const LineText& line) {
  checkAbortKey();
  if (holdsField(textView(line))) {
    assembleStatement(line);
  } else {
    listCommentLine(line);
  }
}
