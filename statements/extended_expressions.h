// The extended language's tokens and expressions.
//
// Numbers: 0x1F, $1F and 1Fh (a leading 0 where the first digit is a letter: 0FFh)
// are hexadecimal, 0b1010 and %1010 binary, 'A' a character's code; a bare number is
// in the current radix (16, or 10 after RADIX 10). A suffix h wins over a prefix, and
// 0x and 0b win over the radix; under RADIX 10 the suffix b is binary (00110000b). In
// radix 16 a word of one or two hex digits that
// begins with a letter is a number (AB), as in the program's own language.
// Names: letters, digits and _, beginning with a letter or _, any case; the first 30
// characters count. $ alone is the location of the statement's first byte.
//
// Expressions take C's operators with C's precedence, lowest first: |, ^, &, << >>,
// + -, * /, then the unary - ~ +; parentheses, LOW(x) (bits 0 to 7) and HIGH(x) (bits
// 8 to 15). Values are 32 bits wide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

enum class TokenKind : uint8_t {
  END,
  NUMBER,      // value
  NAME,        // the text from start to end
  LOCATION,    // $ alone
  OPERATOR,    // op: + - * / ~ & ^ | ( ) and < for <<, > for >>
  BAD_NUMBER,  // a word that begins like a number but is none
  BAD_CHARACTER,
};

struct ExtendedToken {
  TokenKind kind;
  char op;
  // Where it stands in the text, blanks before it skipped. An expression is part of
  // a line: 32 bits keep the token small enough to be handed back in registers.
  uint32_t start, end;
  int32_t value;
};

// The token at `at` (after any blanks) of an expression's text.
ExtendedToken scanToken(std::string_view text, std::size_t at, bool decimalNumbers);
// Whether the character may stand in a name: the rule, and the table made from it
// when the program is compiled, which the scanning asks.
constexpr bool isNameCharacterByRule(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
struct CharacterTable {
  bool of[256];
};
constexpr CharacterTable nameCharacterTable() {
  CharacterTable table{};
  for (int c = 0; c < 256; ++c) table.of[c] = isNameCharacterByRule(static_cast<char>(c));
  return table;
}
inline constexpr CharacterTable NAME_CHARACTERS = nameCharacterTable();
inline bool isNameCharacter(char c) { return NAME_CHARACTERS.of[static_cast<unsigned char>(c)]; }

struct ExtendedValue {
  int32_t value;
  bool known;    // every name in it has its value (else the value means nothing)
  bool address;  // a label's location or $, moved by a number: not yet a byte
  int label;     // for an address from a label, that label's entry; else 0
  int onlyName;  // the entry of the name when the expression is that name alone; else 0
};

// How a name that has no value yet is taken: in the first phase it is entered as a
// forward reference and the value waits; where a value is needed now, or in the
// second phase, it is an error.
enum class UnknownNames : uint8_t { WAIT, REFUSE };

struct ExpressionContext {
  int32_t location;  // $
  bool decimalNumbers;
  UnknownNames unknown;
};

// The value of the text; false after a reported error (the message names the text).
bool evaluateExtendedExpression(std::string_view text, const ExpressionContext& context,
                                ExtendedValue& result);
// The context of the statement being assembled: $ at the location counter, the
// current radix.
ExpressionContext statementContext(UnknownNames unknown);
