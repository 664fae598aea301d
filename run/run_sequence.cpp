#include "run/run_sequence.h"

#include "base/assembler_state.h"
#include "base/checked_files.h"
#include "base/diagnostics.h"
#include "base/run_control.h"
#include "base/source_places.h"
#include "cmdline/command_line.h"
#include "instrset/field_splitter.h"
#include "instrset/instruction_set.h"
#include "output/finish.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"
#include "statements/line_assembly.h"
#include "statements/listing.h"
#include "statements/statement.h"

namespace {

constexpr std::string_view BANNER = "TAVIR  8749H EPROM Assembler  v1.3  1/12/92  by Veldrun";

// The include file's end switches the reading back to the source.
void endIncludeFile() {
  checkFileOperation(closeTextInput(state.includeFile));
  state.includeActive = false;
  if (state.listingFileOpen) listLine(">>>End of include file.");
}

// The directive word counts only in field 1, as classifyStatement has it. An include
// of the temporary listing is no input: the listing is the run's own, and the include
// is refused when it is met.
void protectIfIncluded(std::string_view text, void*) {
  LineText line = makeText<MAX_LINE>(text);
  LexedLine lexed;
  lexSourceLine(line, lexed);
  if (textView(lexed.fields.field[1]) != "INCLUDE") return;
  LineText whole = includeFileName(lexed, textView(line));
  std::string_view name = textView(whole);
  if (state.workSwitch && namesReachOneFile(name, textView(state.listingFileName))) return;
  protectInputFile(name);
}

// The first phase's outputs are created before the first line is read. When one would
// remove an existing entry (the old work file) or empty a file that holds bytes (the
// temporary listing, the error listing), every file that the source includes is
// protected first, so that none of them is lost: the source's lines that hold the
// word INCLUDE are read for it, and the source is then read from its start again.
bool firstPhaseOutputsReplaceAFile() {
  if (state.workSwitch && (directoryEntryExists(textView(state.workFileName)) ||
                           reachesFileWithBytes(textView(state.listingFileName))))
    return true;
  return state.errorSwitch && reachesFileWithBytes(textView(state.errorFileName));
}

void protectIncludedFiles() {
  if (!firstPhaseOutputsReplaceAFile()) return;
  checkFileOperation(
      findLinesHolding(state.sourceFile, "INCLUDE", MAX_LINE, protectIfIncluded, nullptr));
}

// The source, its include files and INSTR.SET, each by its file's identity, so that no
// spelling, letter case or link of an output reaches one. The source and the set are
// opened here, before the outputs, and their failures reported after them, as they
// always were.
int protectInputs() {
  std::string_view source = textView(state.sourceFileName);
  int code = openTextInput(state.sourceFile, source);
  if (code == 0) {
    protectInputFile(source);
    protectIncludedFiles();
  }
  openInstructionSet();
  return code;
}

// With -W the old work file goes and the temporary listing is created, or the run
// ends; but a device, FIFO or link of the work file's name is left as it is. The
// temporary listing is read back and removed, so it is a plain file of the run's own:
// a device, FIFO or link of its name is refused.
void createTemporaryListing() {
  int code = 0;
  if (directoryEntryExists(textView(state.workFileName)))
    code = removeFile(textView(state.workFileName));
  int created = createPlainTextOutput(state.listingFile, textView(state.listingFileName));
  if (created != 0)
    code = created;
  else
    outputStarted(TEMPORARY_LISTING);
  state.listingFileOpen = reportFileError(code);
  if (!state.listingFileOpen) abortAssembly();
}

// The two files that the first phase writes into. From the first line on, the
// temporary listing holds the run's own work: no later output may reach it. (The
// error listing, created with it while both are empty, may be its file.)
void createFirstPhaseOutputs() {
  if (state.workSwitch) createTemporaryListing();
  if (state.errorSwitch) {
    state.errorFileOpen =
        reportFileError(createTextOutput(state.errorFile, textView(state.errorFileName)));
    if (state.errorFileOpen) markReport(textView(state.errorFileName));
  }
  if (state.listingFileOpen) reserveOutput(state.listingFile);
}

// A source that could not be opened ends the run.
void openSource(int code) {
  if (!reportFileError(code)) abortAssembly();
  registerPlaceFile(textView(state.sourceFileName));
}

// The first phase over the source and its include file, then the second phase and
// the clean-up of the error listing.
void assembleSource() {
  LineText line{};
  checkAbortKey();
  for (;;) {
    if (state.includeActive) {
      if (!readFileLine(state.includeFile, line)) {
        endIncludeFile();
        continue;
      }
    } else if (!readFileLine(state.sourceFile, line)) {
      break;
    }
    countPhysicalLine(state.includeActive);
    assembleLine(line);
  }
  state.places.current = SourcePlace{};  // the second phase reports at the cells' places
  checkFileOperation(closeTextInput(state.sourceFile));
  finishAssembly();
  if (state.errorFileOpen) {
    checkFileOperation(closeTextOutput(state.errorFile));
    state.errorFileOpen = false;
    // An error listing that is another output's file as well (-e prog.obj) is kept:
    // deleting it would lose the output. A clean run's listing stays marked until it is
    // gone, so that a signal before the delete does not leave it empty.
    std::string_view name = textView(state.errorFileName);
    if (state.errorCount == 0 && !sharesFile(name)) checkFileOperation(removeFile(name));
    errorListingClosed();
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
    int sourceOpened = protectInputs();
    createFirstPhaseOutputs();
    openSource(sourceOpened);
    loadInstructionSet();
    assembleSource();
    if (state.errorCount == 0) screenLine("Assembly complete -- no errors detected.");
  }
  endProcess(state.errorCount == 0 ? 0 : FAILURE_STATUS);
}
