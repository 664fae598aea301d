#include "statements/placement.h"

#include "base/diagnostics.h"
#include "base/text_helpers.h"
#include "statements/expressions.h"
#include "statements/extended_expressions.h"

namespace {

void reportAtLocation(std::string_view message, int location) {
  FixedText<64> text = makeText<64>(message);
  appendText(text, textView(addressToHex(location)));
  reportError(textView(text));
}

// The value of ORG's expression, every name in it known by now; -1 after a report.
int originValue(const FieldText& written) {
  ExtendedValue value{};
  if (!evaluateExtendedExpression(textView(written), statementContext(UnknownNames::REFUSE), value))
    return -1;
  if (value.value < 0 || value.value >= EXTENDED_IMAGE_SIZE) {
    reportError("ORG address beyond 0FFF >>> ", textView(written));
    return -1;
  }
  return value.value;
}

}  // namespace

// Out of line, so that the short way below saves no registers.
[[gnu::noinline]] bool claimPlacedCellsPlainly(int cells) {
  CodePlacement& placement = state.placement;
  int first = state.locationCounter + 1;
  for (int k = first; k < first + cells; ++k) {
    if (!placement.stored[k]) continue;
    if (!placement.overlapReported) reportAtLocation("Code over a stored byte at ", k - 1);
    placement.overlapReported = placement.overlapPending = true;
    return false;
  }
  for (int k = first; k < first + cells; ++k) placement.stored[k] = true;
  // A statement of no bytes (DB "") stores nothing, so the image does not grow for it.
  if (cells > 0 && first + cells - 2 > placement.highestStored)
    placement.highestStored = static_cast<int16_t>(first + cells - 2);
  placement.overlapReported = false;
  return true;
}

bool claimPlacedCells(int cells) {
  CodePlacement& placement = state.placement;
  int location = state.locationCounter;
  // No cell past the highest stored location holds a byte: a statement of one or two
  // cells there, as most are, marks them and looks at none.
  if (location <= placement.highestStored || cells < 1 || cells > 2)
    return claimPlacedCellsPlainly(cells);
  placement.stored[location + 1] = placement.stored[location + cells] = true;
  placement.highestStored = static_cast<int16_t>(location + cells - 1);
  placement.overlapReported = false;
  return true;
}

void skipRefusedCells(int cells) {
  if (!state.placement.overlapPending) return;
  state.placement.overlapPending = false;
  state.locationCounter = static_cast<int16_t>(state.locationCounter + cells);
}

void placeOrigin(const FieldText& written) {
  CodePlacement& placement = state.placement;
  placement.selectedBank = 0;  // a routine does not run on across an ORG
  int value = originValue(written);
  if (value < 0) return;
  state.locationCounter = static_cast<int16_t>(value);
  placement.overlapReported = false;
  if (placement.stored[value + 1]) {
    reportAtLocation("ORG onto a stored byte at ", value);
    placement.overlapReported = true;
  }
}

int placedImageSize() {
  int needed = state.placement.highestStored + 1;
  if (needed <= 1024) return 1024;
  if (needed <= 2048) return 2048;
  return EXTENDED_IMAGE_SIZE;
}
