#include "cmdline/command_line.h"

#include <algorithm>
#include <iterator>

#include "base/assembler_state.h"
#include "base/diagnostics.h"
#include "base/source_places.h"
#include "base/text_helpers.h"
#include "cmdline/file_names.h"
#include "cmdline/long_options.h"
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
std::string_view takeOptionalName(int& index) {
  int next = nextParameter(index);
  if (next <= parameterCount() && !beginsWithSwitchCharacter(parameterText(next))) {
    index = next;
    return parameterText(next);
  }
  return {};
}

// The source name, upper-cased.
void storeSourceName(std::string_view typed) {
  storeFileName(state.sourceFileName, typed);
  for (uint16_t i = 0; i < state.sourceFileName.length; ++i)
    state.sourceFileName.bytes[i] = upperCaseChar(state.sourceFileName.bytes[i]);
}

void reportBadParameter(std::string_view typed) {
  screenText("Error in command line parameter: \"");
  screenText(typed);
  screenLine("\"");
  LineText echoed = makeText<MAX_LINE>("Error in command line parameter: \"");
  appendText(echoed, typed);
  appendChar(echoed, '"');
  echoReport(ReportKind::ERROR, textView(echoed));
}

// Sets the switch's flag and stores its optional name; false for an unknown letter.
bool takeSwitch(char letter, int& index) {
  switch (letter) {
    case 'W':
      state.workSwitch = true;
      storeFileName(state.workFileName, takeOptionalName(index));
      return true;
    case 'E':
      state.errorSwitch = true;
      storeFileName(state.errorFileName, takeOptionalName(index));
      return true;
    case 'B':
      state.binarySwitch = true;
      // The name is dropped (see deriveFileNames), so it is stored as it fits.
      setText(state.binaryFileName, takeOptionalName(index));
      return true;
    case 'L':
      state.labelSwitch = true;
      storeFileName(state.labelFileName, takeOptionalName(index));
      return true;
    case 'H':
      state.hexSwitch = true;
      storeFileName(state.hexDumpFileName, takeOptionalName(index));
      return true;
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

const char* const HELP[] = {
    "Usage: tavir [OPTION]... PROGNAME [SWITCH [NAME]]...",
    "Assemble PROGNAME (.ASM when it has no extension) for the 8749H into",
    "PROGNAME.OBJ, an Intel HEX file, with the instructions of INSTR.SET.",
    "",
    "Switches, written -w, -W, /w or /W; a name after one names its output file:",
    "  -w          work file: the listing with the generated code, PROGNAME.WRK",
    "  -e          error listing, PROGNAME.ERR (kept only when there are errors)",
    "  -l          label listing, PROGNAME.LAB",
    "  -h          hex dump, PROGNAME.HEX",
    "  -b          binary image of 2096 bytes, always PROGNAME.BIN",
    "",
    "Options:",
    "  --strict      report as errors what would assemble silently to something",
    "                other than what was written (a label defined twice, a name",
    "                that no operand can reach, text cut from a line ...)",
    "  --gnu-errors  also write every report to standard error as",
    "                FILE:LINE: error: TEXT, for editors to jump to",
    "  --extended    read the extended language (see tavir(1))",
    "  --instruction-set=FILE",
    "                assemble with the instruction set FILE and no other",
    "                (without it INSTR.SET is searched for as always)",
    "  --help        show this help and exit",
    "  --version     show the version and exit",
    "",
    "Exit status: 0 when no error was found, 1 when errors were found or the run",
    "stopped, the file-error code after a \"Fatal error\" line.",
    "See tavir(1) and tavir-instrset(5).",
};

const ProgramDescription TAVIR = {"tavir", TAVIR_VERSION, HELP, sizeof HELP / sizeof HELP[0]};

const LongOption LONG_OPTIONS[] = {
    {"--strict", &state.strictSwitch, nullptr},
    {"--gnu-errors", &state.gnuErrorsSwitch, nullptr},
    {"--extended", &state.extendedSwitch, nullptr},
    {"--instruction-set", nullptr, &state.instructionSetFileName},
};

}  // namespace

bool answerHelpOrVersion() { return answerInformationOption(TAVIR); }

void parseCommandLine() {
  // The long options hold wherever they stand, so they are taken first: a report of
  // a bad switch before --gnu-errors goes to standard error too.
  for (int i = 1; i <= parameterCount(); ++i) {
    std::string_view typed = parameterText(i);
    if (isLongOption(typed))
      i += std::max(takeLongOption(i, LONG_OPTIONS, std::size(LONG_OPTIONS)), 1) - 1;
  }
  if (nextParameter(0) > parameterCount()) printUsage();
  bool anyParameter = false;
  for (int i = nextParameter(0); i <= parameterCount(); i = nextParameter(i)) {
    anyParameter = true;
    std::string_view typed = parameterText(i);
    if (isLongOption(typed)) {
      int taken = takeLongOption(i, LONG_OPTIONS, std::size(LONG_OPTIONS));
      if (taken != 0) {
        i += taken - 1;  // past its value
        continue;
      }
    }
    FixedText<255> upper = upperCase(typed);
    std::string_view p = textView(upper);
    if (p.size() == 2 && beginsWithSwitchCharacter(p)) {
      if (!takeSwitch(p[1], i)) reportBadParameter(typed);
    } else if (beginsWithSwitchCharacter(p)) {
      reportBadParameter(typed);
    } else {
      // Quirk: a second source name replaces the first.
      storeSourceName(typed);
    }
  }
  if (isEmpty(state.sourceFileName)) {
    if (anyParameter) printUsage();
    return;
  }
  deriveFileNames();
}
