// How a statement of the extended language is read from its lexed line: its kind,
// its label, and its operand as the rules read it. Built into the line path, which
// asks it of every statement under --extended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/assembler_state.h"
#include "base/text_helpers.h"
#include "instrset/field_splitter.h"
#include "instrset/instruction_set.h"
#include "platform/byte_scan.h"
#include "statements/extended_statement.h"

// What a statement of the extended language is, decided once from its lexed fields.
// A label is the first field when it ends in ":" or is no mnemonic nor directive; a
// constant is NAME EQU expr (or CONST NAME expr); RADIX is a directive beside CONST,
// ORG and INCLUDE; NAME REG Rn names a register.
enum class ExtendedKind : uint8_t {
  CONSTANT,
  REGISTER,
  ORIGIN,
  RADIX,
  INCLUDE,
  DATA,
  INSTRUCTION,
  LABEL
};

struct ExtendedStatement {
  ExtendedKind kind;
  FieldText label;  // without its ":"; empty without a label
  FieldText name;   // a constant's
  int mnemonicField;
  const MnemonicRecord* mnemonic;  // for DATA and INSTRUCTION
  std::string_view operand;        // the text after the mnemonic or directive word
  std::size_t codeEnd;             // where the comment begins, or the line's length
  // The operand as normalizedOperand gives it: most operands are one field, which
  // the lexer has upper-cased already; any other is normalized into the buffer.
  std::string_view normalOperand;
  const FieldText* wholeField;  // the field that normalOperand is, or null
};

inline bool endsInColon(const FieldText& field) {
  return field.length >= 2 && field.bytes[field.length - 1] == ':';
}

// The text of the line from field `n` to the end of the code part, without the
// blanks at its end; empty when there is no such field. On a line without quotes the
// code part ends where the lexer says, after its last field.
inline std::string_view operandTextFrom(const LexedLine& lexed, std::string_view raw, int n,
                                        std::size_t end, bool quoted) {
  if (n > lexed.count || lexed.span[n].start >= end) return {};
  std::size_t start = lexed.span[n].start;
  if (!quoted && lexed.rest >= lexed.comment) {
    const LineSpan& last = lexed.span[lexed.count];
    return raw.substr(start, last.start + last.length - start);
  }
  std::string_view text = raw.substr(start, end - start);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Whether the line holds a quote from `start` to `end`: sixteen bytes looked at in
// one go where the line's room holds them, the rest one by one.
inline bool holdsQuote(const LineText& line, std::size_t start, std::size_t end) {
  std::size_t i = start;
  for (; i < end && i + 16 <= MAX_LINE; i += 16) {
    Block16 block = loadBlock(line.bytes + i);
    unsigned quotes = equalBits(block, '\'') | equalBits(block, '"');
    // The bytes from `end` on are not looked at.
    if (end - i < 16) quotes &= (1u << (end - i)) - 1;
    if (quotes != 0) return true;
  }
  for (; i < end; ++i)
    if (line.bytes[i] == '\'' || line.bytes[i] == '"') return true;
  return false;
}

// The operand of field `n` on: that field itself when it is all of it (upper-cased
// and whole), else the normalized text.
inline void normalizeOperand(ExtendedStatement& s, const LexedLine& lexed, int n, bool quoted,
                             LineText& buffer) {
  if (!quoted && n <= lexed.count && lexed.fields.field[n].length == s.operand.size() &&
      lexed.span[n].length == s.operand.size()) {
    s.normalOperand = textView(lexed.fields.field[n]);
    s.wholeField = &lexed.fields.field[n];
    return;
  }
  buffer = normalizedOperand(s.operand);
  s.normalOperand = textView(buffer);
}

// The statement's kind, label and operand. Inline: an out-of-line call would hand
// the whole record over through memory, for every statement.
[[gnu::always_inline]] inline void readExtendedStatement(const LexedLine& lexed,
                                                         const LineText& line, LineText& buffer,
                                                         ExtendedStatement& s) {
  std::string_view raw = textView(line);
  const FieldList& fields = lexed.fields;
  clearText(s.label);
  s.mnemonicField = 0;
  s.mnemonic = nullptr;
  s.wholeField = nullptr;
  const FieldText& word = fields.field[1];
  bool colon = endsInColon(word);
  int operandField = 2;
  if (fieldIsWord(word, "CONST")) {
    s.kind = ExtendedKind::CONSTANT;
    s.name = fields.field[2];
    operandField = 3;
  } else if (fieldIsWord(word, "ORG") || fieldIsWord(word, "RADIX") ||
             fieldIsWord(word, "INCLUDE")) {
    s.kind = fieldIsWord(word, "ORG")     ? ExtendedKind::ORIGIN
             : fieldIsWord(word, "RADIX") ? ExtendedKind::RADIX
                                          : ExtendedKind::INCLUDE;
  } else {
    s.mnemonicField = 1;
    s.mnemonic = &findMnemonic(fields.field[1]);
    if (colon || s.mnemonic->first == 0) {
      s.label = fields.field[1];
      if (colon) --s.label.length;
      s.mnemonicField = 2;
      s.mnemonic = &findMnemonic(fields.field[2]);
    }
    operandField = s.mnemonicField + 1;
    if (s.mnemonicField == 2 &&
        (fieldIsWord(fields.field[2], "EQU") || fieldIsWord(fields.field[2], "REG"))) {
      s.kind =
          fieldIsWord(fields.field[2], "EQU") ? ExtendedKind::CONSTANT : ExtendedKind::REGISTER;
      s.name = s.label;
      clearText(s.label);
    } else if (s.mnemonicField > lexed.count) {
      s.kind = ExtendedKind::LABEL;
    } else {
      s.kind = isDataMnemonic(*s.mnemonic) ? ExtendedKind::DATA : ExtendedKind::INSTRUCTION;
    }
  }
  // A ";" can stand inside quotes only where a quote stands before the first ";", in
  // the operand's fields (a label or mnemonic holds none that counts).
  bool quoted = operandField <= lexed.count &&
                holdsQuote(line, lexed.span[operandField].start, lexed.comment);
  s.codeEnd = quoted ? extendedCodeEnd(raw, lexed.span[operandField].start) : lexed.comment;
  s.operand = operandTextFrom(lexed, raw, operandField, s.codeEnd, quoted);
  normalizeOperand(s, lexed, operandField, quoted, buffer);
}
