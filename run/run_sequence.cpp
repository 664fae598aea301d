#include "run/run_sequence.h"

#include "cmdline/command_line.h"
#include "instrset/instruction_set.h"
#include "instrset/text_helpers.h"
#include "output/finish.h"
#include "platform/console.h"
#include "platform/process.h"
#include "run/assembler_state.h"
#include "run/diagnostics.h"
#include "statements/line_assembly.h"

namespace {

constexpr std::string_view BANNER =
    "TAVIR  8749H EPROM Assembler  v1.3  1/12/92  by Veldrun";

// The handler that was installed before closeOnExit.
ExitHandler previousExitHandler = nullptr;

// A run that ends through the abort path, or with errors counted, reports failure to
// its caller; screen and files are the same either way.
constexpr int FAILURE_STATUS = 1;

}  // namespace

void runAssembler() {
  initialiseState();
  clearScreen();
  screenLine(BANNER);
  parseCommandLine();
  if (!isEmpty(state.sourceFileName)) {
    openSource(textView(state.sourceFileName));
    loadInstructionSet();
    assembleSource();
    if (state.errorCount == 0) screenLine("Assembly complete -- no errors detected.");
  }
  endProcess(state.errorCount == 0 ? 0 : FAILURE_STATUS);
}

bool openTextForReading(TextInputFile& file, std::string_view name) {
  FileName cut = makeText<MAX_FILE_NAME>(name);
  return reportFileError(openTextInput(file, textView(cut)));
}

void openSource(std::string_view name) {
  if (!openTextForReading(state.sourceFile, name)) abortAssembly();
}

bool atEndOfFile(TextInputFile& file) {
  bool atEnd = true;
  checkFileOperation(textInputAtEnd(file, atEnd));
  return atEnd;
}

void readLine(TextInputFile& file, LineText& line) {
  std::size_t length = 0;
  checkFileOperation(readTextLine(file, line.bytes, MAX_LINE, length));
  line.length = static_cast<uint16_t>(length);
}

void assembleSource() {
  LineText line{};
  checkAbortKey();
  for (;;) {
    if (!state.includeActive && atEndOfFile(state.sourceFile)) break;
    if (state.includeActive) {
      if (atEndOfFile(state.includeFile)) {
        checkFileOperation(closeTextInput(state.includeFile));
        state.includeActive = false;
        if (state.listingFileOpen) {
          checkFileOperation(writeText(state.listingFile, ">>>End of include file."));
          checkFileOperation(writeLineEnd(state.listingFile));
        }
        continue;
      }
      readLine(state.includeFile, line);
    } else {
      readLine(state.sourceFile, line);
    }
    assembleLine(line);
  }
  checkFileOperation(closeTextInput(state.sourceFile));
  finishAssembly();
  if (state.errorFileOpen) {
    checkFileOperation(closeTextOutput(state.errorFile));
    state.errorFileOpen = false;
    if (state.errorCount == 0) checkFileOperation(deleteFile(textView(state.errorFileName)));
  }
}

void checkAbortKey() {
  if (!keyWaiting()) return;
  while (keyWaiting()) readKey();
  screenText("Abort assembly(Y/N)?");
  checkFileOperation(screenFlush());
  char answer = 0;
  for (;;) {
    int key = readKey();
    if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
    if (key == 13 || key == 'N' || key == 'Y') {
      answer = static_cast<char>(key);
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
  installExitHandler(previousExitHandler);
  if (state.includeActive) checkFileOperation(closeTextInput(state.includeFile));
  if (state.errorFileOpen) checkFileOperation(closeTextOutput(state.errorFile));
  if (state.listingFileOpen) checkFileOperation(closeTextOutput(state.listingFile));
  if (state.hexDumpFileOpen) checkFileOperation(closeTextOutput(state.hexDumpFile));
  if (state.workSwitch) {
    // The user keeps the temporary listing under the work file's name; a failed
    // rename changes nothing else.
    renameFile(textView(state.listingFileName), textView(state.workFileName));
  }
  endProcess(FAILURE_STATUS);
}

void closeOnExit() {
  installExitHandler(previousExitHandler);
  // Closing again what a failed work-file step already closed has no effect.
  if (state.errorFileOpen) closeTextOutput(state.errorFile);
  if (state.listingFileOpen) closeTextOutput(state.listingFile);
}

void installCloseOnExit() { previousExitHandler = installExitHandler(closeOnExit); }
