#include "statements/expressions.h"

#include "base/assembler_state.h"
#include "base/diagnostics.h"
#include "statements/symbol_table.h"

bool isTokenCharacter(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

namespace {

// The value of a term of three or more characters inside a sum: only a constant
// takes part.
int namedConstant(const FieldText& term) {
  SymbolLookup lookup = findSymbol(term);
  if (lookup.found) {
    const Symbol& entry = state.symbolTable[lookup.index];
    if (isConstant(entry)) return constantValue(entry);
  }
  reportError("Invalid element in expression: ", textView(term));
  return 0;
}

// A constant of one or two characters is given as written, converted when the code is
// written; the bytes past it are zeros, as in every text the evaluation makes.
FieldText shortTerm(const FieldText& term) {
  FieldText text{};
  text.bytes[0] = term.bytes[0];
  if (term.length == 2) text.bytes[1] = term.bytes[1];
  text.length = term.length;
  return text;
}

FieldText singleTerm(const FieldText& term) {
  if (term.length <= 2) return shortTerm(term);
  SymbolLookup lookup = findSymbol(term);
  if (!lookup.found) {
    defineSymbol(term, SymbolMode::REFERENCE);
    lookup = findSymbol(term);
    if (!lookup.found) return makeText<FIELD_LENGTH>("00");  // the table is full
  }
  // Quirk: a constant of 0 alone stays a reference to its entry, as the label
  // listing's cells show it; the object file writes it as 00 in any page.
  const Symbol& entry = state.symbolTable[lookup.index];
  if (isConstant(entry) && entry.value != 0)
    return makeText<FIELD_LENGTH>(textView(byteToHex(constantValue(entry))));
  return makeText<FIELD_LENGTH>(textView(lookup.reference));
}

// Whether the text is one run of token characters or of other characters, not begun
// by a sign: then it is a single term, the most common operand.
bool isSingleTerm(const FieldText& text) {
  if (text.bytes[0] == '+' || text.bytes[0] == '-') return false;
  bool tokenClass = isTokenCharacter(text.bytes[0]);
  for (uint16_t i = 1; i < text.length; ++i) {
    if (isTokenCharacter(text.bytes[i]) != tokenClass) return false;
  }
  return true;
}

void dropFirst(FieldText& text) {
  for (uint16_t i = 1; i < text.length; ++i) text.bytes[i - 1] = text.bytes[i];
  --text.length;
}

// 0 after reporting a bad character.
int hexDigitValue(char c) {
  if (isHexDigit(c)) return hexValue(c);
  reportError("Invalid constant character >>> ", std::string_view(&c, 1));
  return 0;
}

}  // namespace

int hexConstantValue(std::string_view text) {
  text = text.substr(0, FIELD_LENGTH);
  if (text.size() >= 3) {
    reportError("Hex Constant Overflow >>> ", text);
    return 0;
  }
  if (text.size() == 1) return hexDigitValue(text[0]);
  if (text.size() == 2) {
    int low = hexDigitValue(text[1]);
    int high = hexDigitValue(text[0]);
    return 16 * high + low;
  }
  return 0;
}

FieldText nextToken(FieldText& text) {
  FieldText token{};
  if (isEmpty(text)) return token;
  bool tokenClass = isTokenCharacter(text.bytes[0]);
  uint16_t run = 1;
  while (run < text.length && isTokenCharacter(text.bytes[run]) == tokenClass) ++run;
  setText(token, std::string_view(text.bytes, run));
  for (uint16_t i = run; i < text.length; ++i) text.bytes[i - run] = text.bytes[i];
  text.length = static_cast<uint16_t>(text.length - run);
  return token;
}

CodeCell byteToHex(int value) {
  if (value / 16 > 15) reportError("Hex Overflow in expression");
  return twoHexDigits(value);
}

FieldText evaluateExpression(std::string_view expression) {
  return evaluateExpression(makeText<FIELD_LENGTH>(expression));
}

FieldText evaluateExpression(const FieldText& expression) {
  if (isEmpty(expression)) return FieldText{};
  if (isSingleTerm(expression)) return singleTerm(expression);
  FieldText rest = expression;  // what is still to be read
  if (rest.bytes[0] == '+' || rest.bytes[0] == '-') {
    // A leading sign acts on zero.
    FieldText signedText = makeText<FIELD_LENGTH>("0");
    appendText(signedText, textView(rest));
    rest = signedText;
  }
  FieldText term = nextToken(rest);  // more follows: a single term took the way above
  int sum = 0;
  int sign = 1;
  for (;;) {
    sum += sign * (term.length >= 3 ? namedConstant(term) : hexConstantValue(textView(term)));
    sign = 1;
    if (isEmpty(rest)) break;
    char op = rest.bytes[0];
    if (op == '-') {
      sign = -1;
    } else if (op != '+') {
      // Quirk: no blank after the colon, and the operator counts as "+".
      reportError("Invalid operator in expression:", std::string_view(&op, 1));
    }
    dropFirst(rest);
    if (isEmpty(rest)) {
      reportError("Operand missing from expression");
      break;
    }
    term = nextToken(rest);
  }
  while (sum < 0) sum += 256;
  return makeText<FIELD_LENGTH>(textView(byteToHex(sum)));
}
