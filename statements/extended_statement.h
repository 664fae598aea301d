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
#include "statements/encoding.h"
#include "statements/extended_expressions.h"

// The cell of a value that waits for the second phase, in the code image and the
// listing until then.
constexpr CodeCell WAITING_CELL{2, {'^', '?'}};

// Where the code part of a line ends: its first ";" outside quotes, from `from` on.
std::size_t extendedCodeEnd(std::string_view raw, std::size_t from);
// The operand as the rules read it: the blanks dropped, except one between two
// characters that may stand in a number or a name, and the letters upper-cased
// outside quotes.
LineText normalizedOperand(std::string_view operand);

// An instruction's cells from its mnemonic's record and its operand (normalized).
// The listing's operand field (up to and with "#") and immediate are given back.
// False when the statement gives no cells, as encodeInstruction.
bool encodeExtendedInstruction(const FieldText& mnemonic, const MnemonicRecord& record,
                               std::string_view operand, EncodedInstruction& result,
                               FieldList& shown, int operandField);

// A label at the location of the next byte. A label alone on its line is moved with
// the location until a byte is stored (by ORG).
void defineStatementLabel(const FieldText& name, bool alone);
void moveLoneLabels(int32_t location);
// NAME EQU expr and CONST NAME expr.
void defineNamedConstant(const FieldText& name, std::string_view expression);
// RADIX 10 or RADIX 16; the number is read in decimal.
void setRadix(std::string_view operand);
// A data item of one byte, for the cell `cell`; false after a report.
bool extendedDataItem(std::string_view item, int32_t statementLocation, int cell, CodeCell& out);

// The waiting expressions added from a mark on are dropped when their statement
// stores nothing; the cells a statement stored clear the labels that stood alone.
inline int waitingMark() { return state.extended.waitingCount; }
void settleStatement(int mark, bool stored);

// The second phase, before anything is written: every waiting constant in the order
// of the source, then every waiting cell, each reported at its own statement.
void resolveWaitingExpressions();
// Where the target of the JMP or CALL whose opcode is cell `cell` lies.
inline int32_t longTargetOf(int cell) { return state.extended.longTarget[cell]; }
