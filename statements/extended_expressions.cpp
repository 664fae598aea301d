#include "statements/extended_expressions.h"

#include "base/assembler_state.h"
#include "base/diagnostics.h"
#include "base/text_helpers.h"
#include "statements/extended_symbols.h"

namespace {

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The digit's value, or 99 for a character that is no digit.
int digitValue(char c) {
  if (isDecimalDigit(c)) return c - '0';
  char upper = upperCaseChar(c);
  if (upper >= 'A' && upper <= 'F') return upper - 'A' + 10;
  return 99;
}

bool isLetterOf(char c, char upperLetter) { return upperCaseChar(c) == upperLetter; }

// The digits in the base, at least one, within 32 bits.
bool readDigits(std::string_view digits, int base, int32_t& value) {
  if (digits.empty()) return false;
  uint64_t sum = 0;
  for (char c : digits) {
    int digit = digitValue(c);
    if (digit >= base) return false;
    sum = sum * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    if (sum > 0xFFFFFFFFu) return false;
  }
  value = static_cast<int32_t>(static_cast<uint32_t>(sum));
  return true;
}

// A word that begins with a digit: the suffix h, then the prefixes 0x and 0b, then
// the radix. Under RADIX 10, where B is no digit, the suffix b makes a binary number
// (00110000b), as other assemblers write it.
bool readNumberWord(std::string_view word, bool decimalNumbers, int32_t& value) {
  if (word.size() >= 2 && isLetterOf(word.back(), 'H'))
    return readDigits(word.substr(0, word.size() - 1), 16, value);
  if (word.size() >= 3 && word[0] == '0' && isLetterOf(word[1], 'X'))
    return readDigits(word.substr(2), 16, value);
  if (decimalNumbers && word.size() >= 2 && isLetterOf(word.back(), 'B'))
    return readDigits(word.substr(0, word.size() - 1), 2, value);
  if (word.size() >= 3 && word[0] == '0' && isLetterOf(word[1], 'B') &&
      readDigits(word.substr(2), 2, value))
    return true;
  return readDigits(word, decimalNumbers ? 10 : 16, value);
}

std::size_t wordEnd(std::string_view text, std::size_t at) {
  while (at < text.size() && isNameCharacter(text[at])) ++at;
  return at;
}

ExtendedToken makeToken(TokenKind kind, char op, std::size_t start, std::size_t end) {
  return ExtendedToken{kind, op, static_cast<uint32_t>(start), static_cast<uint32_t>(end), 0};
}

// 'c' gives the character's code; '''' is the quote itself.
ExtendedToken characterToken(std::string_view text, std::size_t start) {
  ExtendedToken token = makeToken(TokenKind::BAD_NUMBER, 0, start, text.size());
  std::size_t i = start + 1;
  if (i >= text.size()) return token;
  char c = text[i];
  if (c == '\'') {
    if (i + 1 >= text.size() || text[i + 1] != '\'') return token;
    ++i;
  }
  if (i + 1 >= text.size() || text[i + 1] != '\'') return token;
  token.kind = TokenKind::NUMBER;
  token.value = static_cast<unsigned char>(c);
  token.end = static_cast<uint32_t>(i + 2);
  return token;
}

// $ or % and the digits after it, in the prefix's base.
ExtendedToken prefixedToken(std::string_view text, std::size_t start, int base) {
  std::size_t end = wordEnd(text, start + 1);
  ExtendedToken token = makeToken(TokenKind::BAD_NUMBER, 0, start, end);
  if (readDigits(text.substr(start + 1, end - start - 1), base, token.value))
    token.kind = TokenKind::NUMBER;
  return token;
}

ExtendedToken operatorToken(std::string_view text, std::size_t start) {
  char c = text[start];
  ExtendedToken token = makeToken(TokenKind::OPERATOR, c, start, start + 1);
  switch (c) {
    case '+':
    case '-':
    case '*':
    case '/':
    case '~':
    case '&':
    case '^':
    case '|':
    case '(':
    case ')': return token;
    case '<':
    case '>':
      if (start + 1 < text.size() && text[start + 1] == c) {
        token.end = static_cast<uint32_t>(start + 2);
        return token;
      }
      break;
    default: break;
  }
  token.kind = TokenKind::BAD_CHARACTER;
  return token;
}

}  // namespace

ExtendedToken scanToken(std::string_view text, std::size_t at, bool decimalNumbers) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  if (at >= text.size()) return makeToken(TokenKind::END, 0, at, at);
  char c = text[at];
  if (isNameCharacter(c)) {
    std::size_t end = wordEnd(text, at);
    std::string_view word = text.substr(at, end - at);
    ExtendedToken token = makeToken(TokenKind::NAME, 0, at, end);
    if (isDecimalDigit(c)) {
      token.kind = readNumberWord(word, decimalNumbers, token.value) ? TokenKind::NUMBER
                                                                     : TokenKind::BAD_NUMBER;
    } else if (!decimalNumbers && isLetter(c) && word.size() <= 2 &&
               readDigits(word, 16, token.value)) {
      token.kind = TokenKind::NUMBER;  // AB is the byte AB, as in the program's own language
    }
    return token;
  }
  if (c == '.' && at + 1 < text.size() && isNameCharacter(text[at + 1]) &&
      !isDecimalDigit(text[at + 1]))  // a local name
    return makeToken(TokenKind::NAME, 0, at, wordEnd(text, at + 1));
  if (c == '$') {
    if (at + 1 < text.size() && isNameCharacter(text[at + 1])) return prefixedToken(text, at, 16);
    return makeToken(TokenKind::LOCATION, 0, at, at + 1);
  }
  if (c == '%' && at + 1 < text.size() && isNameCharacter(text[at + 1]))
    return prefixedToken(text, at, 2);
  if (c == '\'') return characterToken(text, at);
  return operatorToken(text, at);
}

namespace {

constexpr int UNARY_PRIORITY = 7;

// The binary operators' priorities, lowest first, as C has them; 0 for a token that
// is no binary operator.
int binaryPriority(const ExtendedToken& token) {
  if (token.kind != TokenKind::OPERATOR) return 0;
  switch (token.op) {
    case '|': return 1;
    case '^': return 2;
    case '&': return 3;
    case '<':
    case '>': return 4;
    case '+':
    case '-': return 5;
    case '*':
    case '/': return 6;
    default: return 0;
  }
}

bool isUnaryOperator(const ExtendedToken& token) {
  return token.kind == TokenKind::OPERATOR &&
         (token.op == '-' || token.op == '+' || token.op == '~');
}

int32_t wrapped(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

ExtendedValue numberValue(int32_t value, bool known) {
  return ExtendedValue{value, known, false, 0, 0};
}

struct Parser {
  std::string_view text;
  const ExpressionContext& context;
  ExtendedToken token;
  bool failed;
  int lastName;  // the entry of the name read last
  int tokensRead;
};

void advance(Parser& p) {
  p.token = scanToken(p.text, p.token.end, p.context.decimalNumbers);
  ++p.tokensRead;
}

std::string_view tokenText(const Parser& p) {
  return p.text.substr(p.token.start, p.token.end - p.token.start);
}

// The first error of an expression is reported; the rest of it is not read.
ExtendedValue fail(Parser& p, std::string_view message, std::string_view detail) {
  if (!p.failed) reportError(message, detail);
  p.failed = true;
  p.token.kind = TokenKind::END;
  p.token.end = static_cast<uint32_t>(p.text.size());
  return numberValue(0, true);
}

ExtendedValue subexpression(Parser& p, int limit);

ExtendedValue nameValue(Parser& p, std::string_view word) {
  FieldText name;  // upper-cased on the way; the bytes past its length are never read
  name.length = static_cast<uint16_t>(word.size() < FIELD_LENGTH ? word.size() : FIELD_LENGTH);
  for (uint16_t i = 0; i < name.length; ++i) name.bytes[i] = upperCaseChar(word[i]);
  bool wait = p.context.unknown == UnknownNames::WAIT;
  int entry = wait ? enterExtendedName(name) : findExtendedName(name);
  p.lastName = entry;
  if (entry == 0) {
    if (wait) return numberValue(0, false);  // the table is full: reported there
    return fail(p, "Undefined name >>> ", textView(name));
  }
  const ExtendedSymbol& symbol = extendedSymbol(entry);
  if (symbol.kind == NameKind::LABEL) return ExtendedValue{symbol.value, true, true, entry, 0};
  if (symbol.kind == NameKind::CONSTANT) return numberValue(symbol.value, true);
  if (symbol.kind == NameKind::REGISTER)
    return fail(p, "Register name in an expression >>> ", textView(name));
  if (wait) return numberValue(0, false);
  return fail(p,
              symbol.kind == NameKind::UNDEFINED ? "Undefined name >>> "
                                                 : "Constant used before its value is known >>> ",
              textView(name));
}

bool isFunctionName(std::string_view word, std::string_view upperName) {
  if (word.size() != upperName.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (upperCaseChar(word[i]) != upperName[i]) return false;
  return true;
}

// What stands in parentheses after "(", up to and past its ")".
ExtendedValue parenthesised(Parser& p) {
  ExtendedValue inner = subexpression(p, 0);
  if (p.failed) return inner;
  if (p.token.kind != TokenKind::OPERATOR || p.token.op != ')')
    return fail(p, "Unbalanced parenthesis >>> ", p.text);
  advance(p);
  return inner;
}

// With --strict: a number that 0b makes binary where the radix of 16 would read it
// as hex (0B10 is 2, where a reader of hex sees B10). Said once, in the first phase.
void checkBinaryPrefix(const Parser& p, std::string_view word) {
  if (p.context.decimalNumbers || word.size() < 3 || word[0] != '0' || !isLetterOf(word[1], 'B'))
    return;
  if (isLetterOf(word.back(), 'H')) return;  // hex by its suffix
  int32_t binary = 0, hex = 0;
  if (readDigits(word.substr(2), 2, binary) && readDigits(word, 16, hex))
    reportError("Number read as binary, not as hex >>> ", word);
}

ExtendedValue simpleExpression(Parser& p) {
  ExtendedToken token = p.token;
  std::string_view word = tokenText(p);
  switch (token.kind) {
    case TokenKind::NUMBER:
      if (state.strictSwitch && !state.extended.settling) checkBinaryPrefix(p, word);
      advance(p);
      return numberValue(token.value, true);
    case TokenKind::LOCATION:
      advance(p);
      return ExtendedValue{p.context.location, true, true, 0, 0};
    case TokenKind::NAME: {
      advance(p);
      bool call = p.token.kind == TokenKind::OPERATOR && p.token.op == '(';
      bool high = call && isFunctionName(word, "HIGH");
      if (call && (high || isFunctionName(word, "LOW"))) {
        advance(p);
        ExtendedValue inner = parenthesised(p);
        return numberValue((high ? inner.value >> 8 : inner.value) & 0xFF, inner.known);
      }
      return nameValue(p, word);
    }
    case TokenKind::BAD_NUMBER: return fail(p, "Invalid number >>> ", word);
    case TokenKind::BAD_CHARACTER: return fail(p, "Invalid character in expression >>> ", word);
    case TokenKind::OPERATOR:
      if (token.op == '(') {
        advance(p);
        return parenthesised(p);
      }
      if (token.op == ')') return fail(p, "Unbalanced parenthesis >>> ", p.text);
      break;
    case TokenKind::END: break;
  }
  return fail(p, "Operand missing from expression >>> ", p.text);
}

ExtendedValue unary(char op, ExtendedValue v) {
  if (op == '+') return v;
  return numberValue(op == '-' ? wrapped(-static_cast<int64_t>(v.value)) : ~v.value, v.known);
}

int32_t shifted(char op, int32_t value, int32_t count) {
  if (count < 0 || count > 31) return op == '<' || value >= 0 ? 0 : -1;
  if (op == '<') return wrapped(static_cast<int64_t>(static_cast<uint32_t>(value) << count));
  return value >> count;
}

// A label moved by a number stays an address: label + n, n + label, label - n.
ExtendedValue binary(Parser& p, char op, ExtendedValue a, ExtendedValue b) {
  bool known = a.known && b.known;
  int64_t x = a.value, y = b.value;
  switch (op) {
    case '+':
      if (a.address != b.address) {
        const ExtendedValue& base = a.address ? a : b;
        return ExtendedValue{wrapped(x + y), known, true, base.label, 0};
      }
      return numberValue(wrapped(x + y), known);
    case '-':
      if (a.address && !b.address) return ExtendedValue{wrapped(x - y), known, true, a.label, 0};
      return numberValue(wrapped(x - y), known);
    case '*': return numberValue(wrapped(x * y), known);
    case '/':
      if (known && y == 0) return fail(p, "Division by zero >>> ", p.text);
      return numberValue(known ? wrapped(x / y) : 0, known);
    case '<':
    case '>': return numberValue(shifted(op, a.value, b.value), known);
    case '&': return numberValue(a.value & b.value, known);
    case '^': return numberValue(a.value ^ b.value, known);
    default: return numberValue(a.value | b.value, known);
  }
}

// Precedence climbing: a unary operator or a simple expression, then every binary
// operator that binds more tightly than `limit`, each taking what binds more tightly
// than itself as its right side (so all of them group to the left).
ExtendedValue subexpression(Parser& p, int limit) {
  ExtendedValue v;
  if (isUnaryOperator(p.token)) {
    char op = p.token.op;
    advance(p);
    v = unary(op, subexpression(p, UNARY_PRIORITY));
  } else {
    v = simpleExpression(p);
  }
  for (int priority = binaryPriority(p.token); priority > limit && !p.failed;
       priority = binaryPriority(p.token)) {
    char op = p.token.op;
    advance(p);
    ExtendedValue right = subexpression(p, priority);
    if (p.failed) break;
    v = binary(p, op, v, right);
  }
  return v;
}

}  // namespace

bool evaluateExtendedExpression(std::string_view text, const ExpressionContext& context,
                                ExtendedValue& result) {
  Parser p{text, context, scanToken(text, 0, context.decimalNumbers), false, 0, 0};
  bool startsWithName = p.token.kind == TokenKind::NAME;
  result = subexpression(p, 0);
  if (startsWithName && p.tokensRead == 1 && p.token.kind == TokenKind::END)
    result.onlyName = p.lastName;  // one name alone
  if (!p.failed && p.token.kind != TokenKind::END) {
    if (p.token.kind == TokenKind::OPERATOR && p.token.op == ')') {
      fail(p, "Unbalanced parenthesis >>> ", text);
    } else if (p.token.kind == TokenKind::BAD_CHARACTER) {
      fail(p, "Invalid character in expression >>> ", tokenText(p));
    } else {
      fail(p, "Operator missing in expression >>> ", text);
    }
  }
  if (p.failed) result = numberValue(0, true);
  return !p.failed;
}

ExpressionContext statementContext(UnknownNames unknown) {
  return ExpressionContext{state.locationCounter, state.extended.decimalNumbers, unknown};
}
