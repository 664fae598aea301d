// What a run in the extended language (--extended) keeps besides the rest of the
// state: its symbol table of many names, the radix of bare numbers, and the
// expressions whose values wait for names defined later in the source.
#pragma once

#include <cstdint>

#include "base/fixed_text.h"
#include "base/source_place.h"

// A name that was only used so far is UNDEFINED. A constant whose expression names
// something not yet known waits for the second phase.
// A register name (NAME REG R6, or NAME EQU R6) stands for its register in an
// operand's form; its value is the register's number.
enum class NameKind : uint8_t { UNDEFINED, LABEL, CONSTANT, WAITING_CONSTANT, REGISTER };

struct ExtendedSymbol {
  FieldText name;  // upper-cased, its first 30 characters
  int32_t value;   // a label's location or a constant's value
  NameKind kind;
  int32_t firstStatement;  // the number of the statement that first named it
  SourcePlace firstSeen;   // and where that statement stands
  uint16_t slot;           // its slot in the index
};

// At least 10,000 names, each found in constant time: the index is an open-addressing
// hash table of entry numbers (0 for a free slot), over twice as many slots as
// entries.
constexpr int MAX_EXTENDED_SYMBOLS = 16383;
constexpr unsigned EXTENDED_SYMBOL_SLOTS = 32768;  // a power of two

// What a waiting expression's value becomes.
enum class WaitingUse : uint8_t {
  CONSTANT,     // the value of a waiting constant
  IMMEDIATE,    // a byte of immediate data
  PAGE_TARGET,  // a conditional jump's or DJNZ's target, in its operand's page
  LONG_TARGET,  // JMP's or CALL's target: bits 8 to 10 also go into the opcode
  DATA,         // a data item of one byte
};

// An expression that is evaluated again in the second phase, where every name is
// known: its text, and what it meant where it stood.
struct WaitingExpression {
  WaitingUse use;
  uint8_t radix;
  int32_t target;      // the cell it fills (location + 1), or a constant's entry
  int32_t location;    // "$": the statement's first byte
  int32_t statement;   // the statement's number, for its reports
  SourcePlace place;   // and its place
  uint32_t textStart;  // in the pool of texts
  uint16_t textLength;
  uint16_t onlyName;  // the entry of the name that is all of the text, or 0
  uint16_t scope;     // the label that the local names (.name) in it belong to, or 0
};

constexpr int MAX_WAITING = 8192;
constexpr uint32_t WAITING_TEXT_ROOM = 262144;
constexpr int MAX_LONE_LABELS = 32;       // labels that stand alone before the next byte
constexpr int EXTENDED_LOCATIONS = 4096;  // 000 to FFF

struct ExtendedState {
  bool decimalNumbers;  // RADIX 10: bare numbers are decimal, not hexadecimal
  int symbolCount;
  ExtendedSymbol symbols[MAX_EXTENDED_SYMBOLS + 1];  // 1 to symbolCount
  uint16_t symbolSlot[EXTENDED_SYMBOL_SLOTS];
  int waitingCount;
  WaitingExpression waiting[MAX_WAITING + 1];  // 1 to waitingCount, in source order
  uint32_t waitingTextUsed;
  char waitingText[WAITING_TEXT_ROOM];
  bool symbolsFullReported, waitingFullReported;
  bool settling;      // the second phase evaluates the waiting texts again
  int registerNames;  // how many register names are defined
  int scope;          // the last label without a "." first, which local names join; or 0
  int loneLabelCount;
  int loneLabel[MAX_LONE_LABELS];
  // The target of the JMP or CALL whose opcode is cell k (location k - 1); the
  // other cells' entries mean nothing.
  int16_t longTarget[EXTENDED_LOCATIONS + 1];
};

// The start of a run: no names, nothing waiting, bare numbers hexadecimal. Only the
// slots that names took are cleared, so that a run without --extended pays nothing
// for the index.
inline void clearExtendedState(ExtendedState& extended) {
  extended.decimalNumbers = false;
  for (int i = 1; i <= extended.symbolCount; ++i) extended.symbolSlot[extended.symbols[i].slot] = 0;
  extended.symbolCount = 0;
  extended.waitingCount = 0;
  extended.waitingTextUsed = 0;
  extended.symbolsFullReported = extended.waitingFullReported = extended.settling = false;
  extended.loneLabelCount = 0;
  extended.registerNames = 0;
  extended.scope = 0;
}
