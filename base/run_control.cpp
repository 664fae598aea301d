#include "base/run_control.h"

#include "base/assembler_state.h"
#include "base/checked_files.h"
#include "base/diagnostics.h"
#include "base/text_helpers.h"
#include "platform/console.h"
#include "platform/process.h"

void askIfKeyWaiting() {
  if (!keyWaiting()) return;
  while (keyWaiting()) readKey();
  screenText("Abort assembly(Y/N)?");
  checkFileOperation(screenFlush());
  char answer = 0;
  for (;;) {
    char key = upperCaseChar(static_cast<char>(readKey()));
    if (key == 13 || key == 'N' || key == 'Y') {
      answer = key;
      break;
    }
  }
  screenLine(std::string_view(&answer, 1));
  if (answer == 'Y') {
    screenLine("****TAVIR aborted*****");
    abortAssembly();
  }
}

void abortAssembly() {
  installExitHandler(state.exitRoad.previousHandler);
  if (state.includeActive) checkFileOperation(closeTextInput(state.includeFile));
  if (state.errorFileOpen) checkFileOperation(closeTextOutput(state.errorFile));
  errorListingClosed();
  if (state.listingFileOpen) checkFileOperation(closeTextOutput(state.listingFile));
  if (state.hexDumpFileOpen) checkFileOperation(closeTextOutput(state.hexDumpFile));
  if (state.workSwitch) {
    // The user keeps the temporary listing under the work file's name; after a failed
    // rename it is removed like every unfinished output.
    if (renameFile(textView(state.listingFileName), textView(state.workFileName)) == 0)
      outputFinished(TEMPORARY_LISTING);
  }
  removeUnfinishedOutputs();
  endProcess(FAILURE_STATUS);
}

void closeOnExit() {
  installExitHandler(state.exitRoad.previousHandler);
  // Closing again what a failed work-file step already closed has no effect.
  if (state.errorFileOpen) closeTextOutput(state.errorFile);
  errorListingClosed();
  if (state.listingFileOpen) {
    closeTextOutput(state.listingFile);
    closeTextOutput(state.workFile);
  }
  removeUnfinishedOutputs();
}

// Each sub-record of the state is reset by its own reset.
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

void installCloseOnExit() { state.exitRoad.previousHandler = installExitHandler(closeOnExit); }

void errorListingClosed() { keepOnSignal(textView(state.errorFileName)); }
