#include "base/assembler_state.h"

#include <cstring>

#include "base/run_control.h"
#include "platform/console.h"

AssemblerState state;

void resetCodePlacement(CodePlacement& placement) {
  std::memset(placement.stored, 0, sizeof placement.stored);
  std::memset(placement.role, 0, sizeof placement.role);
  placement.highestStored = -1;
  placement.selectedBank = 0;
  placement.overlapReported = placement.overlapPending = false;
}

void initialiseState() {
  setUpConsole();
  installCloseOnExit();
  state.errorCount = 0;
  state.symbolCount = 0;
  state.symbolIndex = SymbolIndex{};
  state.locationCounter = 0;
  state.lineCounter = 0;
  state.instructionCount = 0;
  state.originAddress = 0;
  FileName* names[] = {&state.sourceFileName,  &state.errorFileName, &state.workFileName,
                       &state.listingFileName, &state.labelFileName, &state.hexDumpFileName,
                       &state.binaryFileName,  &state.objectFileName};
  for (FileName* name : names) clearText(*name);
  state.includeActive = state.listingFileOpen = state.errorFileOpen = false;
  state.labelFileOpen = state.hexDumpFileOpen = state.binaryFileOpen = false;
  state.workSwitch = state.errorSwitch = state.binarySwitch = false;
  state.labelSwitch = state.hexSwitch = false;
  state.codeImageOverflowReported = false;
  state.unfinishedOutputs = 0;
  state.strictSwitch = state.gnuErrorsSwitch = state.extendedSwitch = false;
  state.currentPlace = SourcePlace{};
  state.sourceLinesRead = state.includeLinesRead = 0;
  state.includePlaceFile = 0;
  state.placeFileCount = 0;
  state.reportCell = 0;
  state.dataStored = false;
  std::memset(state.dataCell, 0, sizeof state.dataCell);
  std::memset(state.dataReferenceLine, 0, sizeof state.dataReferenceLine);
  resetCodePlacement(state.placement);
}
