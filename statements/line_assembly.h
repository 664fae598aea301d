// The first phase for one source line: comment, directives, instruction, code cells
// and the temporary listing line.
#pragma once

#include "base/fixed_text.h"

// Assembles one line of the source or the include file: polls the abort key, lists
// the line with -W, carries out CONST, ORG and INCLUDE, stores an instruction's cells.
void assembleLine(const LineText& line);
