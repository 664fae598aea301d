// The first phase for one source line: comment, directives, instruction, code cells
// and the temporary listing line.
#pragma once

#include "base/fixed_text.h"

void assembleLine(const LineText& line);
