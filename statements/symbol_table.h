// The symbol table: labels, forward references and constants, each with one signed
// value whose sign and size tell the kind: a location (0 or more), a constant
// negated, or UNRESOLVED.
#pragma once

#include <string_view>

#include "base/assembler_state.h"

enum class SymbolMode { DEFINE, REFERENCE };

struct SymbolLookup {
  bool found;
  int index;           // the entry's number, 1 to symbolCount
  CodeCell reference;  // "^" and the character of code 32 + the entry's number
};

SymbolLookup findSymbol(std::string_view name);
void defineSymbol(std::string_view name, SymbolMode mode);
void addConstant(std::string_view name, int value);

// The entry a label reference names, or 0 when the cell is no reference to an entry
// in use.
int referencedSymbol(const CodeCell& cell);
inline bool isConstant(int16_t value) { return value < 0 && value != UNRESOLVED; }
