#include "cmdline/command_line.h"

#include "base/assembler_state.h"
#include "base/checked_files.h"
#include "base/diagnostics.h"
#include "base/run_control.h"
#include "base/text_helpers.h"
#include "cmdline/file_names.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {

// "-" always starts a switch; "/" does only in the short DOS forms, so that an
// absolute host path such as /tmp/prog.lab is a name.
bool beginsWithSwitchCharacter(std::string_view p) {
  if (p.empty()) return false;
  if (p[0] == '-') return true;
  return p[0] == '/' && p.size() < 3;
}

// Empty parameters are ignored wherever they stand.
int nextParameter(int index) {
  int count = parameterCount();
  do {
    ++index;
  } while (index <= count && parameterText(index).empty());
  return index;
}

// The name after switch parameter `index`, advancing `index` past it; empty when the
// next parameter is a switch or there is none. Quirk: any such parameter is taken, so
// "-e sample" names the error listing and leaves no source.
FileName takeOptionalName(int& index) {
  int next = nextParameter(index);
  if (next <= parameterCount() && !beginsWithSwitchCharacter(parameterText(next))) {
    index = next;
    return makeText<MAX_FILE_NAME>(parameterText(next));
  }
  return FileName{};
}

void reportBadParameter(std::string_view typed) {
  screenText("Error in command line parameter: \"");
  screenText(typed);
  screenLine("\"");
}

// Sets the switch's flag and stores its optional name; false for an unknown letter.
bool takeSwitch(char letter, int& index) {
  switch (letter) {
    case 'W': state.workSwitch = true; state.workFileName = takeOptionalName(index); return true;
    case 'E': state.errorSwitch = true; state.errorFileName = takeOptionalName(index); return true;
    case 'B': state.binarySwitch = true; state.binaryFileName = takeOptionalName(index); return true;
    case 'L': state.labelSwitch = true; state.labelFileName = takeOptionalName(index); return true;
    case 'H': state.hexSwitch = true; state.hexDumpFileName = takeOptionalName(index); return true;
    default: return false;
  }
}

// Quirk: the usage line leaves out [-h], which the list below it names.
void printUsage() {
  static const char* const USAGE[] = {
      "",
      "usage: tavir progname [-w] [-e] [-b] [-l] [filename]",
      "   where   progname = assembly language file (.asm is default extension)",
      "                 -w = create work file showing generated code, progname.WRK",
      "                 -e = create error listing file, progname.ERR",
      "                 -b = create binary output file, progname.BIN",
      "                 -l = create label listing, progname.LAB",
      "                 -h = create hex output file, progname.HEX",
      "         [filename] = optional alternate output name for switches",
      "",
      "Example:",
      "   tavir sample -w -e errors.out",
      "",
      "will assemble the file SAMPLE.ASM and create the output files",
      "SAMPLE.WRK and ERRORS.OUT (if there are errors).  If there are",
      "no errors, the files SAMPLE.WRK and SAMPLE.OBJ will be created.",
  };
  for (const char* line : USAGE) screenLine(line);
}

void createTemporaryListing() {
  int code = 0;
  if (fileExists(textView(state.workFileName))) code = deleteFile(textView(state.workFileName));
  int created = createTextOutput(state.listingFile, textView(state.listingFileName));
  if (created != 0) code = created;
  else outputStarted(TEMPORARY_LISTING);
  state.listingFileOpen = reportFileError(code);
  if (!state.listingFileOpen) abortAssembly();
}

}  // namespace

void parseCommandLine() {
  if (nextParameter(0) > parameterCount()) printUsage();
  bool anyParameter = false;
  for (int i = nextParameter(0); i <= parameterCount(); i = nextParameter(i)) {
    anyParameter = true;
    std::string_view typed = parameterText(i);
    FixedText<255> upper = upperCase(typed);
    std::string_view p = textView(upper);
    if (p.size() == 2 && beginsWithSwitchCharacter(p)) {
      if (!takeSwitch(p[1], i)) reportBadParameter(typed);
    } else if (beginsWithSwitchCharacter(p)) {
      reportBadParameter(typed);
    } else {
      // Quirk: a second source name replaces the first.
      setText(state.sourceFileName, p);
    }
  }
  if (isEmpty(state.sourceFileName)) {
    if (anyParameter) printUsage();
    return;
  }
  deriveFileNames();
  protectInputFile(textView(state.sourceFileName));
  if (state.workSwitch) createTemporaryListing();
  if (state.errorSwitch) {
    state.errorFileOpen =
        reportFileError(createTextOutput(state.errorFile, textView(state.errorFileName)));
  }
}
