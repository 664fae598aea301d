#include "statements/extended_symbols.h"

#include "base/diagnostics.h"
#include "base/text_helpers.h"

namespace {

bool sameName(const FieldText& entry, const FieldText& name, const TextKey& key) {
  return entry.length == name.length && fieldWord(entry, 0) == key.head &&
         (name.length <= 8 || sameTail(entry, name));
}

// The slot that holds the entry of the name, or the free slot where it would go.
uint16_t& nameSlot(const FieldText& name) {
  TextKey key = textKey(name);
  constexpr unsigned MASK = EXTENDED_SYMBOL_SLOTS - 1;
  unsigned slot = static_cast<unsigned>(key.hash >> 49) & MASK;
  for (;;) {
    uint16_t& entry = state.extended.symbolSlot[slot];
    if (entry == 0 || sameName(state.extended.symbols[entry].name, name, key)) return entry;
    slot = (slot + 1) & MASK;
  }
}

// A local name (.name) belongs to the last label before it that has no "." first:
// it is kept as that label's name followed by its own, its first 30 characters.
FieldText qualified(const FieldText& name) {
  int scope = state.extended.scope;
  if (name.length == 0 || name.bytes[0] != '.' || scope == 0) return name;
  FieldText full = state.extended.symbols[scope].name;
  appendText(full, textView(name));
  return full;
}

int appendName(uint16_t& slot, const FieldText& name) {
  ExtendedState& extended = state.extended;
  if (extended.symbolCount >= MAX_EXTENDED_SYMBOLS) {
    if (!extended.symbolsFullReported) reportError("Too many names, the name table is full");
    extended.symbolsFullReported = true;
    return 0;
  }
  int entry = ++extended.symbolCount;
  uint16_t at = static_cast<uint16_t>(&slot - extended.symbolSlot);
  extended.symbols[entry] =
      ExtendedSymbol{name, 0, NameKind::UNDEFINED, state.lineCounter, state.places.current, at};
  slot = static_cast<uint16_t>(entry);
  return entry;
}

// The entry that a definition fills: a new one, or one that was only used so far.
int entryToDefine(const FieldText& written) {
  FieldText name = qualified(written);
  uint16_t& slot = nameSlot(name);
  if (slot == 0) return appendName(slot, name);
  if (state.extended.symbols[slot].kind != NameKind::UNDEFINED) {
    reportError("Name defined twice >>> ", textView(name));
    return 0;
  }
  return slot;
}

}  // namespace

int findExtendedName(const FieldText& name) { return nameSlot(qualified(name)); }

int enterExtendedName(const FieldText& written) {
  FieldText name = qualified(written);
  uint16_t& slot = nameSlot(name);
  return slot != 0 ? slot : appendName(slot, name);
}

int defineExtendedLabel(const FieldText& name, int32_t location) {
  int entry = entryToDefine(name);
  if (entry == 0) return 0;
  ExtendedSymbol& symbol = state.extended.symbols[entry];
  symbol.kind = NameKind::LABEL;
  symbol.value = location;
  return entry;
}

int defineExtendedConstant(const FieldText& name, int32_t value, NameKind kind) {
  int entry = entryToDefine(name);
  if (entry == 0) return 0;
  ExtendedSymbol& symbol = state.extended.symbols[entry];
  symbol.kind = kind;
  symbol.value = value;
  return entry;
}
