// The room of the code image, which the statements that store cells ask first.
#pragma once

#include "base/assembler_state.h"

// The same as roomInCodeImage for a statement that does not fit as a plain run of
// cells: under --extended it claims them, otherwise it reports the first statement
// that does not fit.
bool roomInCodeImageOtherwise(int cells);
// Whether `cells` more cells fit in the code image from locationCounter on. Inline:
// every statement that stores cells asks it.
inline bool roomInCodeImage(int cells) {
  if (!state.extendedSwitch && state.locationCounter + cells <= CODE_IMAGE_SIZE) return true;
  return roomInCodeImageOtherwise(cells);
}
