// The symbol table of the extended language: labels and constants of up to 30
// significant characters, at least 10,000 of them, each found in constant time.
// Names reach it upper-cased.
#pragma once

#include <string_view>

#include "base/assembler_state.h"

// The entry of the name (cut to 30 characters), or 0.
int findExtendedName(const FieldText& name);
// The entry of the name, entered as UNDEFINED when it is new; 0 when the table is
// full (reported once).
int enterExtendedName(const FieldText& name);
// A label at `location`, or a constant of `value`; a name defined before is reported
// as defined twice and keeps its first value. Gives the entry, or 0.
int defineExtendedLabel(const FieldText& name, int32_t location);
int defineExtendedConstant(const FieldText& name, int32_t value, NameKind kind);

inline ExtendedSymbol& extendedSymbol(int entry) { return state.extended.symbols[entry]; }
inline bool isDefinedName(NameKind kind) {
  return kind == NameKind::LABEL || kind == NameKind::CONSTANT;
}
