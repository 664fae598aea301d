#include "statements/placement.h"

#include <cstring>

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

// Whether a cell from `first` to `last` holds a byte; the first such statement of a
// run is reported.
[[gnu::noinline]] bool overStoredCells(int first, int last) {
  CodePlacement& placement = state.placement;
  for (int k = first; k <= last; ++k) {
    if (!placement.stored[k]) continue;
    if (!placement.overlapReported) reportAtLocation("Code over a stored byte at ", k - 1);
    placement.overlapReported = placement.overlapPending = true;
    return true;
  }
  return false;
}

}  // namespace

bool claimPlacedCells(int cells) {
  CodePlacement& placement = state.placement;
  int first = state.locationCounter + 1;
  int last = first + cells - 1;
  // No cell above the highest stored location holds a byte: code that runs on past
  // it, as most does, has nothing to look at.
  if (first - 1 <= placement.highestStored && overStoredCells(first, last)) return false;
  // Most statements have one or two cells, whose marks are two stores.
  if (cells > 2) {
    std::memset(placement.stored + first, true, static_cast<std::size_t>(cells));
  } else if (cells > 0) {
    placement.stored[first] = placement.stored[last] = true;
  }
  if (last - 1 > placement.highestStored) placement.highestStored = static_cast<int16_t>(last - 1);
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

void notePlacedInstruction(const FieldText& mnemonicField, const FieldText& operandField,
                           int cell) {
  // The words are told by their first eight bytes: this runs for every statement.
  const FieldText& mnemonic = mnemonicField;
  const FieldText& operand = operandField;
  CodePlacement& placement = state.placement;
  bool jump = fieldIsWord(mnemonic, "JMP");
  if (jump || fieldIsWord(mnemonic, "CALL")) {
    placement.role[cell] =
        static_cast<uint8_t>((jump ? JUMP_CELL : CALL_CELL) | placement.selectedBank);
  } else if (fieldIsWord(mnemonic, "SEL") &&
             (fieldIsWord(operand, "MB0") || fieldIsWord(operand, "MB1"))) {
    placement.selectedBank = fieldIsWord(operand, "MB0") ? SELECTED_MB0 : SELECTED_MB1;
  }
  // A routine ends where control cannot run on.
  if (jump || fieldIsWord(mnemonic, "RET") || fieldIsWord(mnemonic, "RETR") ||
      fieldIsWord(mnemonic, "JMPP"))
    placement.selectedBank = 0;
}

int placedImageSize() {
  int needed = state.placement.highestStored + 1;
  if (needed <= 1024) return 1024;
  if (needed <= 2048) return 2048;
  return EXTENDED_IMAGE_SIZE;
}
