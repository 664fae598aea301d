// Hexadecimal constants, operand expressions and the hex texts of bytes and addresses.
#pragma once

#include <string_view>

#include "base/fixed_text.h"
#include "base/number_text.h"

bool isTokenCharacter(char c);                // "0"-"9" and "A"-"Z": the terms of a sum
int hexConstantValue(std::string_view text);  // one or two digits; 0 for anything else
// The leading run of token characters ("0"-"9", "A"-"Z") or of other characters,
// removed from the front of `text`.
FieldText nextToken(FieldText& text);
CodeCell byteToHex(int value);  // value 0 or more; the low eight bits
// The code-cell text of an operand: empty, a one- or two-character term as written,
// two hex digits, or a label reference.
FieldText evaluateExpression(std::string_view expression);
FieldText evaluateExpression(const FieldText& expression);
