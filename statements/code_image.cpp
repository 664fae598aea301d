#include "statements/code_image.h"

#include "base/assembler_state.h"
#include "base/diagnostics.h"
#include "statements/placement.h"

// Cells past the end of the code image are never written: the statement that does
// not fit is dropped, and the first such statement is reported. Under --extended the
// image holds 000 to FFF, and a statement over stored bytes is refused too.
bool roomInCodeImageOtherwise(int cells) {
  if (state.extendedSwitch && state.locationCounter + cells <= EXTENDED_IMAGE_SIZE)
    return claimPlacedCells(cells);
  if (!state.codeImageOverflowReported) {
    state.codeImageOverflowReported = true;
    reportError("Program too large for code image");
  }
  return false;
}
