#include "statements/symbol_table.h"

#include "base/diagnostics.h"
#include "base/text_helpers.h"

namespace {

// Compared here rather than through a library call: names are short, and most that
// meet in the index differ in length or in their first character.
bool sameName(const FieldText& entry, std::string_view name) {
  if (entry.length != name.size()) return false;
  for (std::size_t k = 0; k < name.size(); ++k) {
    if (entry.bytes[k] != name[k]) return false;
  }
  return true;
}

unsigned hashName(std::string_view name) {
  unsigned h = hashText(TEXT_HASH_START, name);
  return h ^ (h >> 11);
}

// The index slot that holds the first entry of the name, or the free slot where it
// would go.
uint8_t& indexSlot(std::string_view name) {
  unsigned slot = hashName(name) & (SYMBOL_SLOTS - 1);
  for (;;) {
    uint8_t& entry = state.symbolIndex.slot[slot];
    if (entry == 0 || sameName(state.symbolTable[entry].name, name)) return entry;
    slot = (slot + 1) & (SYMBOL_SLOTS - 1);
  }
}

// The first entry in table order with the name, as a scan from entry 1 would find.
int firstEntryOf(std::string_view name) { return indexSlot(name); }

void appendSymbol(std::string_view name, int16_t value) {
  Symbol& entry = state.symbolTable[++state.symbolCount];
  setText(entry.name, name);
  entry.value = value;
  uint8_t& slot = indexSlot(textView(entry.name));
  if (slot == 0) {
    slot = static_cast<uint8_t>(state.symbolCount);
  } else {
    state.symbolIndex.duplicateNames = true;
  }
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
  int first = firstEntryOf(name);
  if (first != 0) {
    if (mode == SymbolMode::REFERENCE) return;
    // Quirk: a second definition is no error; it silently moves every entry of the
    // name, as in the original. Only constants can have given a name more than one.
    state.symbolTable[first].value = state.locationCounter;
    if (!state.symbolIndex.duplicateNames) return;
    for (int i = first + 1; i <= state.symbolCount; ++i) {
      Symbol& other = state.symbolTable[i];
      if (sameName(other.name, name)) other.value = state.locationCounter;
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
