// The words that a line of INSTR.SET may declare instead of an opcode, and the kinds
// of statement they make: the list itself is declared_words.def.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/assembler_state.h"

// What a mnemonic's statements are: instructions, or the kind that the set declares.
enum class DeclaredKind : uint8_t {
  INSTRUCTION,  // no declaration: the mnemonic's entries are instructions
#define DECLARED_WORD(word, kind) kind,
#include "instrset/declared_words.def"
#undef DECLARED_WORD
};

struct DeclaredWord {
  std::string_view word;
  DeclaredKind kind;
};

constexpr DeclaredWord DECLARED_WORDS[] = {
#define DECLARED_WORD(word, kind) {word, DeclaredKind::kind},
#include "instrset/declared_words.def"
#undef DECLARED_WORD
};

// The kind that the entry declares: a line of two fields whose second is a declared
// word (no pattern, no length, nothing after); INSTRUCTION for every other entry.
DeclaredKind declaredKind(const InstructionEntry& entry);
