#include "base/assembler_state.h"

#include <cstring>

AssemblerState state;

void resetSourcePlaces(SourcePlaces& places) {
  places.current = SourcePlace{};
  places.sourceLinesRead = places.includeLinesRead = 0;
  places.includeFile = 0;
  places.fileCount = 0;
  places.reportCell = 0;
}

void resetDataCells(DataCells& data) {
  std::memset(data.cell, 0, sizeof data.cell);
  std::memset(data.referenceLine, 0, sizeof data.referenceLine);
}

void resetCodePlacement(CodePlacement& placement) {
  std::memset(placement.stored, 0, sizeof placement.stored);
  std::memset(placement.role, 0, sizeof placement.role);
  placement.highestStored = -1;
  placement.selectedBank = 0;
  placement.overlapReported = placement.overlapPending = false;
}
