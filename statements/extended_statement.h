// The statements of the extended language (--extended): its operands, labels,
// constants and data items, and the values that wait for names defined later.
//
// An operand may hold blanks after commas and around operators; what is left of the
// first "#" selects the form in INSTR.SET, and what follows it is an expression.
// A value that names something not yet defined is kept as its text and evaluated
// again when the first phase is over.
#pragma once

#include <string_view>

#include "base/assembler_state.h"
#include "instrset/field_splitter.h"
#include "statements/encoding.h"
#include "statements/extended_expressions.h"

// The cell of a value that waits for the second phase, in the code image and the
// listing until then: "^" and the character of code 32 + the entry of the one label
// it names, as in the program's own language, where that entry is 1 to 100; for any
// other expression "^" and a blank.
constexpr CodeCell WAITING_CELL{2, {'^', ' '}};

// Where the code part of a line ends: its first ";" outside quotes, from `from` on.
std::size_t extendedCodeEnd(std::string_view raw, std::size_t from);
// The operand as the rules read it: the blanks dropped, except one between two
// characters that may stand in a number or a name, and the letters upper-cased
// outside quotes.
LineText normalizedOperand(std::string_view operand);

// Where a data item that is no text ends: its first "," or ";" outside quotes.
std::size_t extendedItemEnd(std::string_view raw, std::size_t from);
// A text without the double quotes around it, when it has them.
LineText unquoted(const LineText& text);
// A label field without the ":" that may end it.
FieldText withoutColon(const FieldText& field);

// An instruction's cells from its mnemonic's record and its operand (normalized).
// The listing's operand field (up to and with "#") and immediate are given back.
// False when the statement gives no cells, as encodeInstruction.
// `whole`, when given, is the field that holds the whole operand (no quotes in it).
bool encodeExtendedInstruction(const FieldText& mnemonic, const MnemonicRecord& record,
                               std::string_view operand, EncodedInstruction& result,
                               FieldList& shown, int operandField,
                               const FieldText* whole = nullptr);

// A label at the location of the next byte. A label alone on its line is moved with
// the location until a byte is stored (by ORG).
void defineStatementLabel(const FieldText& name, bool alone);
void moveLoneLabels(int32_t location);
// NAME EQU expr and CONST NAME expr.
void defineNamedConstant(const FieldText& name, std::string_view expression);
// NAME REG Rn (and NAME EQU Rn): a name for a register, R0 to R7. False after a report.
bool defineRegisterName(const FieldText& name, std::string_view reg);
// The operand with each register name before its "#" put as its register; false when
// it holds none. Asked only when some register name is defined.
bool substituteRegisterNames(std::string_view operand, LineText& out);
// RADIX 10 or RADIX 16; the number is read in decimal.
void setRadix(std::string_view operand);
// A data item of one byte, for the cell `cell`; false after a report.
bool extendedDataItem(std::string_view item, int32_t statementLocation, int cell, CodeCell& out);

// The waiting expressions added from a mark on are dropped when their statement
// stores nothing; the cells a statement stored clear the labels that stood alone.
inline int waitingMark() { return state.extended.waitingCount; }
inline void settleStatement(int mark, bool stored) {
  if (!stored) {
    state.extended.waitingCount = mark;
  } else {
    state.extended.loneLabelCount = 0;
  }
}

// The second phase, when every name is defined: every waiting constant in the order
// of the source (before the label listing shows them), then every waiting cell
// (after it has shown them as the first phase left them), each reported at its own
// statement.
bool everyNameDefined();
void resolveWaitingConstants();
void resolveWaitingCells();
// Where the target of the JMP or CALL whose opcode is cell `cell` lies.
inline int32_t longTargetOf(int cell) { return state.extended.longTarget[cell]; }
