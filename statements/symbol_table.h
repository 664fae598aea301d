// The symbol table: labels, forward references and constants, each with one signed
// value: a location (0 or more), a constant negated, or UNRESOLVED. Each entry also
// says whether it is a constant, which the value alone cannot tell for 0.
#pragma once

#include <string_view>

#include "base/assembler_state.h"

enum class SymbolMode { DEFINE, REFERENCE };

struct SymbolLookup {
  bool found;
  int index;           // the entry's number, 1 to symbolCount
  CodeCell reference;  // "^" and the character of code 32 + the entry's number
};

// The first entry of the name (cut to 30 characters) and its label reference.
SymbolLookup findSymbol(std::string_view name);
SymbolLookup findSymbol(const FieldText& name);
// DEFINE gives the name the current location; REFERENCE enters an unknown name as
// UNRESOLVED. A full table is reported.
void defineSymbol(std::string_view name, SymbolMode mode);
void defineSymbol(const FieldText& name, SymbolMode mode);
// Appends a constant of `value` (0 to FF), stored negated.
void addConstant(std::string_view name, int value);

// The entry a label reference names, or 0 when the cell is no reference to an entry
// in use.
int referencedSymbol(const CodeCell& cell);
// A constant's value is stored negated. The entry says that it is a constant, since
// a constant of 0 and a label at location 0 store the same value.
inline bool isConstant(const Symbol& entry) { return entry.constant; }
inline int constantValue(const Symbol& entry) { return -entry.value; }
