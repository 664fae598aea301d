#include "run/run_sequence.h"

#include "base/assembler_state.h"
#include "base/checked_files.h"
#include "base/diagnostics.h"
#include "base/run_control.h"
#include "base/source_places.h"
#include "cmdline/command_line.h"
#include "instrset/instruction_set.h"
#include "output/finish.h"
#include "platform/console.h"
#include "platform/process.h"
#include "statements/line_assembly.h"

namespace {

constexpr std::string_view BANNER = "TAVIR  8749H EPROM Assembler  v1.3  1/12/92  by Veldrun";

// The include file's end switches the reading back to the source.
void endIncludeFile() {
  checkFileOperation(closeTextInput(state.includeFile));
  state.includeActive = false;
  if (state.listingFileOpen) listLine(">>>End of include file.");
}

// A source that cannot be opened ends the run.
void openSource(std::string_view name) {
  if (!openTextForReading(state.sourceFile, name)) abortAssembly();
  registerPlaceFile(name);
}

// The first phase over the source and its include file, then the second phase and
// the clean-up of the error listing.
void assembleSource() {
  LineText line{};
  checkAbortKey();
  for (;;) {
    if (state.includeActive) {
      if (!readLineUnlessAtEnd(state.includeFile, line)) {
        endIncludeFile();
        continue;
      }
    } else if (!readLineUnlessAtEnd(state.sourceFile, line)) {
      break;
    }
    countPhysicalLine(state.includeActive);
    assembleLine(line);
  }
  state.places.current = SourcePlace{};  // the second phase reports at the cells' places
  checkFileOperation(closeTextInput(state.sourceFile));
  finishAssembly();
  if (state.errorFileOpen) {
    // An error listing named like another output (-e prog.obj) is that output's file
    // as well: deleting it would lose the output, so it is kept.
    bool anotherOutput = writesThrough(state.errorFile);
    checkFileOperation(closeTextOutput(state.errorFile));
    errorListingClosed();
    state.errorFileOpen = false;
    if (state.errorCount == 0 && !anotherOutput)
      checkFileOperation(deleteFile(textView(state.errorFileName)));
  }
}

}  // namespace

void runAssembler() {
  if (answerHelpOrVersion()) endProcess(0);
  initialiseState();
  clearScreen();
  screenLine(BANNER);
  protectInstructionSet();
  parseCommandLine();
  if (!isEmpty(state.sourceFileName)) {
    openSource(textView(state.sourceFileName));
    loadInstructionSet();
    assembleSource();
    if (state.errorCount == 0) screenLine("Assembly complete -- no errors detected.");
  }
  endProcess(state.errorCount == 0 ? 0 : FAILURE_STATUS);
}
