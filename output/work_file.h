// The work file: the temporary listing with every label reference replaced by the
// two hex digits of the label's low byte.
#pragma once

#include "run/fixed_text.h"

void writeWorkFile();
// Replaces the references before the line's first ";" in place.
void replaceReferences(LineText& line);
