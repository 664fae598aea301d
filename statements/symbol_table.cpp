#include "statements/symbol_table.h"

#include "base/diagnostics.h"
#include "base/source_places.h"
#include "base/text_helpers.h"

namespace {

bool sameName(const FieldText& entry, const FieldText& name, const TextKey& key) {
  return entry.length == name.length && fieldWord(entry, 0) == key.head &&
         (name.length <= 8 || sameTail(entry, name));
}

// The index slot that holds the first entry of the name, or the free slot where it
// would go.
[[gnu::always_inline]] inline uint8_t& indexSlot(const FieldText& name) {
  TextKey key = textKey(name);
  unsigned slot = static_cast<unsigned>(key.hash >> 56) & (SYMBOL_SLOTS - 1);
  for (;;) {
    uint8_t& entry = state.symbolIndex.slot[slot];
    if (entry == 0 || sameName(state.symbolTable[entry].name, name, key)) return entry;
    slot = (slot + 1) & (SYMBOL_SLOTS - 1);
  }
}

// A name of up to eight bytes, as nearly all are, is known by its length and first
// eight bytes alone: its lookup is built without calls. A longer one takes this.
[[gnu::noinline]] uint8_t& longNameSlot(const FieldText& name) { return indexSlot(name); }

// The first entry in table order with the name, as a scan from entry 1 would find.
int firstEntryOf(const FieldText& name) {
  return name.length > 8 ? longNameSlot(name) : indexSlot(name);
}

void appendSymbol(const FieldText& name, int16_t value, bool constant) {
  Symbol& entry = state.symbolTable[++state.symbolCount];
  entry.name = name;
  entry.value = value;
  entry.constant = constant;
  state.symbolHistories.symbol[state.symbolCount] =
      SymbolHistory{state.places.current, state.lineCounter, SourcePlace{}, 0};
  uint8_t& slot = indexSlot(entry.name);
  if (slot == 0) {
    slot = static_cast<uint8_t>(state.symbolCount);
  } else {
    state.symbolIndex.duplicateNames = true;
  }
}

// A label definition makes any entry of the name an address label.
void moveToLocation(Symbol& entry) {
  entry.value = state.locationCounter;
  entry.constant = false;
}

// The first definition of an entry is kept for the reports that name it.
void noteDefinition(int index) {
  SymbolHistory& history = state.symbolHistories.symbol[index];
  if (history.definedStatement != 0) return;
  history.definedAt = state.places.current;
  history.definedStatement = state.lineCounter;
}

}  // namespace

SymbolLookup findSymbol(std::string_view name) { return findSymbol(makeText<FIELD_LENGTH>(name)); }

SymbolLookup findSymbol(const FieldText& name) {
  int i = firstEntryOf(name);
  SymbolLookup result{i != 0, i, CodeCell{}};
  if (i != 0) {
    result.reference.bytes[0] = '^';
    result.reference.bytes[1] = static_cast<char>(32 + i);
    result.reference.length = 2;
  }
  return result;
}

void defineSymbol(std::string_view name, SymbolMode mode) {
  defineSymbol(makeText<FIELD_LENGTH>(name), mode);
}

void defineSymbol(const FieldText& name, SymbolMode mode) {
  int first = firstEntryOf(name);
  if (first != 0) {
    if (mode == SymbolMode::REFERENCE) return;
    noteDefinition(first);
    // Quirk: a second definition is no error; it silently moves every entry of the
    // name. Only constants can have given a name more than one.
    moveToLocation(state.symbolTable[first]);
    if (!state.symbolIndex.duplicateNames) return;
    TextKey key = textKey(name);
    for (int i = first + 1; i <= state.symbolCount; ++i) {
      Symbol& other = state.symbolTable[i];
      if (sameName(other.name, name, key)) moveToLocation(other);
    }
    return;
  }
  if (state.symbolCount >= MAX_SYMBOLS) {
    // Quirk: a reference spells "Label" with a capital.
    reportError(mode == SymbolMode::DEFINE ? "Too many labels, label table is full"
                                           : "Too many labels, Label table is full");
    return;
  }
  appendSymbol(name, mode == SymbolMode::DEFINE ? state.locationCounter : UNRESOLVED, false);
  if (mode == SymbolMode::DEFINE) noteDefinition(state.symbolCount);
}

// Quirk: a constant is appended without looking the name up, so an earlier entry of
// the same name stays the one that lookups find.
void addConstant(std::string_view name, int value) {
  if (state.symbolCount >= MAX_SYMBOLS) {
    reportError("Too many labels, label table is full");
    return;
  }
  appendSymbol(makeText<FIELD_LENGTH>(name), static_cast<int16_t>(-value), true);
  noteDefinition(state.symbolCount);
}

int referencedSymbol(const CodeCell& cell) {
  if (cell.length < 2 || cell.bytes[0] != '^') return 0;
  int index = charCode(cell.bytes[1]) - 32;
  return (index >= 1 && index <= state.symbolCount) ? index : 0;
}
