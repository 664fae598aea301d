// The work file: the temporary listing with every label reference replaced by the
// two hex digits of the label's low byte.
#pragma once

#include "base/fixed_text.h"

// Closes the temporary listing, copies it into the work file with the references
// resolved, and deletes it.
void writeWorkFile();
// Replaces the references before the line's first ";" in place.
void replaceReferences(LineText& line);
