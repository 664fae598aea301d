#include "base/assembler_state.h"

#include <cstring>

#include "base/run_control.h"
#include "platform/console.h"

AssemblerState state;

void resetSourcePlaces(SourcePlaces& places) {
  places.current = SourcePlace{};
  places.sourceLinesRead = places.includeLinesRead = 0;
  places.includeFile = 0;
  places.fileCount = 0;
  places.reportCell = 0;
}

// A symbol's history is written when the symbol is appended.
void resetSymbolHistories(SymbolHistories&) {}

void resetDataCells(DataCells& data) {
  std::memset(data.cell, 0, sizeof data.cell);
  std::memset(data.referenceLine, 0, sizeof data.referenceLine);
}

// The data lines past the count are written before they are read.
void resetListingLines(ListingLines& listing) {
  listing.written = 0;
  listing.dataLineCount = 0;
}

void resetConsoleBookkeeping(ConsoleBookkeeping& console) { console = ConsoleBookkeeping{}; }

void resetEnvironmentCursor(EnvironmentCursor& environment) { environment = EnvironmentCursor{}; }

// The previous handler is set when closeOnExit is installed.
void resetExitRoad(ExitRoad& exitRoad) { exitRoad.unfinishedOutputs = 0; }

void resetCodePlacement(CodePlacement& placement) {
  std::memset(placement.stored, 0, sizeof placement.stored);
  std::memset(placement.role, 0, sizeof placement.role);
  placement.highestStored = -1;
  placement.selectedBank = 0;
  placement.overlapReported = placement.overlapPending = false;
}

void initialiseState() {
  resetConsoleBookkeeping(state.console);
  setUpConsole();
  resetExitRoad(state.exitRoad);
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
  clearText(state.instructionSetFileName);
  state.includeActive = state.listingFileOpen = state.errorFileOpen = false;
  state.labelFileOpen = state.hexDumpFileOpen = state.binaryFileOpen = false;
  state.workSwitch = state.errorSwitch = state.binarySwitch = false;
  state.labelSwitch = state.hexSwitch = false;
  state.codeImageOverflowReported = false;
  state.strictSwitch = state.gnuErrorsSwitch = state.extendedSwitch = false;
  resetDataCells(state.data);
  resetListingLines(state.listing);
  resetSourcePlaces(state.places);
  resetSymbolHistories(state.symbolHistories);
  resetEnvironmentCursor(state.environment);
  clearExtendedState(state.extended);
  resetCodePlacement(state.placement);
}
