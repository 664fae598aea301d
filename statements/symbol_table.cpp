#include "statements/symbol_table.h"

#include "base/diagnostics.h"

namespace {

// Compared here rather than through a library call: most names differ in length or
// in a character, and the table is scanned for every label in an operand.
bool sameName(const FieldText& entry, std::string_view name) {
  if (entry.length != name.size()) return false;
  for (std::size_t k = 0; k < name.size(); ++k) {
    if (entry.bytes[k] != name[k]) return false;
  }
  return true;
}

int firstEntryOf(std::string_view name) {
  for (int i = 1; i <= state.symbolCount; ++i) {
    if (sameName(state.symbolTable[i].name, name)) return i;
  }
  return 0;
}

void appendSymbol(std::string_view name, int16_t value) {
  Symbol& entry = state.symbolTable[++state.symbolCount];
  setText(entry.name, name);
  entry.value = value;
}

}  // namespace

SymbolLookup findSymbol(std::string_view name) {
  int i = firstEntryOf(name.substr(0, FIELD_LENGTH));
  SymbolLookup result{i != 0, i, CodeCell{}};
  if (i != 0) {
    result.reference.bytes[0] = '^';
    result.reference.bytes[1] = static_cast<char>(32 + i);
    result.reference.length = 2;
  }
  return result;
}

void defineSymbol(std::string_view name, SymbolMode mode) {
  name = name.substr(0, FIELD_LENGTH);
  if (findSymbol(name).found) {
    if (mode == SymbolMode::REFERENCE) return;
    // Quirk: a second definition is no error; it silently moves every entry of the
    // name, as in the original.
    for (int i = 1; i <= state.symbolCount; ++i) {
      if (sameName(state.symbolTable[i].name, name)) state.symbolTable[i].value = state.locationCounter;
    }
    return;
  }
  if (state.symbolCount >= MAX_SYMBOLS) {
    // Quirk: a reference spells "Label" with a capital, as in the original.
    reportError(mode == SymbolMode::DEFINE ? "Too many labels, label table is full"
                                           : "Too many labels, Label table is full");
    return;
  }
  appendSymbol(name, mode == SymbolMode::DEFINE ? state.locationCounter : UNRESOLVED);
}

// Quirk: a constant is appended without looking the name up, so an earlier entry of
// the same name stays the one that lookups find, as in the original.
void addConstant(std::string_view name, int value) {
  if (state.symbolCount >= MAX_SYMBOLS) {
    reportError("Too many labels, label table is full");
    return;
  }
  appendSymbol(name.substr(0, FIELD_LENGTH), static_cast<int16_t>(-value));
}

int referencedSymbol(const CodeCell& cell) {
  if (cell.length < 2 || cell.bytes[0] != '^') return 0;
  int index = charCode(cell.bytes[1]) - 32;
  return (index >= 1 && index <= state.symbolCount) ? index : 0;
}
