#include "dis/dis_run.h"

#include <string_view>

#include "base/assembler_state.h"
#include "base/diagnostics.h"
#include "base/fixed_text.h"
#include "base/number_text.h"
#include "cmdline/long_options.h"
#include "dis/disassembly.h"
#include "dis/opcode_map.h"
#include "dis/program_image.h"
#include "dis/source_writer.h"
#include "instrset/field_splitter.h"
#include "instrset/instruction_set.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/whole_files.h"

#ifndef TAVIR_VERSION
#define TAVIR_VERSION "unknown"
#endif

namespace {

constexpr const char* USAGE =
    "usage: tavir-dis [-s SET] [-o SOURCE] [-e ADDRESS]... [--linear] [--extended] IMAGE";
const char* const HELP[] = {
    USAGE,
    "Writes a source that tavir assembles back into IMAGE's bytes at their locations.",
    "IMAGE is a binary image or an Intel HEX file of at most 2096 bytes (4096 with",
    "--extended).",
    "  -s SET      the instruction set (default: INSTR.SET, found as tavir finds it)",
    "  -o SOURCE   the source to write (default: standard output)",
    "  -e ADDRESS  an entry point in hex, besides 000, 003 and 007",
    "  --linear    decode every byte as an instruction where one fits",
    "  --extended  read images of up to 4 KB and write the extended language,",
    "              with ORG over gaps, for tavir --extended",
    "See tavir-dis(1).",
};
const ProgramDescription TAVIR_DIS = {"tavir-dis", TAVIR_VERSION, HELP,
                                      sizeof HELP / sizeof HELP[0]};

// An Intel HEX file of a whole image in one-byte records is under 30 K.
constexpr std::size_t IMAGE_FILE_CAPACITY = 256 * 1024;

struct DisOptions {
  std::string_view imageName, setName, sourceName;
  bool linear;
  bool extended;
  int capacity;  // the locations an image may hold
  int entryPoints[MAX_ENTRY_POINTS];
  int entryCount;
};

// The record of this run, kept off the stack: the image, the tables and the source.
struct DisRun {
  uint8_t file[IMAGE_FILE_CAPACITY];
  Disassembly disassembly;
  SourceText source;
};
DisRun run;

void say(std::string_view a, std::string_view b = "", std::string_view c = "",
         std::string_view d = "", std::string_view e = "", std::string_view f = "",
         std::string_view g = "") {
  FixedText<MAX_FILE_NAME + 1024> text = makeText<MAX_FILE_NAME + 1024>("tavir-dis: ");
  for (std::string_view part : {a, b, c, d, e, f, g}) appendText(text, part);
  appendChar(text, '\n');
  writeErrorStream(textView(text));
}

// Gives the status back so that a caller can report and leave in one statement.
int usageFault(std::string_view what, std::string_view text) {
  say(what, text);
  say(USAGE);
  return DIS_USAGE;
}

// An entry point: one to four hex digits, below the code image's end.
bool readAddress(std::string_view text, int capacity, int& value) {
  value = 0;
  if (text.empty() || text.size() > 4) return false;
  for (char c : text) {
    int digit = hexValueInAnyCase(c);
    if (digit < 0) return false;
    value = value * 16 + digit;
  }
  return value < capacity;
}

int parseOptions(DisOptions& options) {
  options = DisOptions{};
  int count = parameterCount();
  // --extended holds wherever it stands: it sets the image's capacity for -e.
  for (int i = 1; i <= count; ++i) {
    if (parameterText(i) == "-s" || parameterText(i) == "-o" || parameterText(i) == "-e")
      ++i;
    else if (parameterText(i) == "--extended")
      options.extended = true;
  }
  options.capacity = options.extended ? EXTENDED_IMAGE_SIZE : CODE_IMAGE_SIZE;
  for (int i = 1; i <= count; ++i) {
    std::string_view word = parameterText(i);
    bool takesValue = word == "-s" || word == "-o" || word == "-e";
    if (takesValue && i == count) return usageFault(word, " needs a value");
    if (word == "-s") {
      options.setName = parameterText(++i);
    } else if (word == "-o") {
      options.sourceName = parameterText(++i);
    } else if (word == "-e") {
      std::string_view text = parameterText(++i);
      int value;
      if (!readAddress(text, options.capacity, value))
        return usageFault(options.extended ? "-e needs a hex address of 0 to FFF: "
                                           : "-e needs a hex address of 0 to 82F: ",
                          text);
      if (options.entryCount == MAX_ENTRY_POINTS) return usageFault("too many entry points", "");
      options.entryPoints[options.entryCount++] = value;
    } else if (word == "--linear") {
      options.linear = true;
    } else if (word == "--extended") {
      continue;  // taken above
    } else if (word.size() > 1 && word[0] == '-') {
      return usageFault("unknown option: ", word);
    } else if (!options.imageName.empty()) {
      return usageFault("more than one image: ", word);
    } else {
      options.imageName = word;
    }
  }
  if (options.imageName.empty()) return usageFault("no image given", "");
  return DIS_DONE;
}

int readImage(const DisOptions& options, ProgramImage& image) {
  std::size_t size;
  bool longer;
  int code = readWholeFile(options.imageName, run.file, IMAGE_FILE_CAPACITY, size, longer);
  if (code != 0) {
    say("cannot read image ", options.imageName, ": ", textView(fileErrorText(code)));
    return DIS_BAD_IMAGE;
  }
  std::string_view capacity = options.extended ? "4096" : "2096";
  std::string_view lastLocation = options.extended ? "0FFF" : "082F";
  if (longer) {
    say("image ", options.imageName, " is larger than the code image (", capacity, " bytes)");
    return DIS_BAD_IMAGE;
  }
  ImageReading reading = readProgramImage(run.file, size, image, options.capacity);
  FixedText<12> number{};
  switch (reading.fault) {
    case ImageFault::NONE: return DIS_DONE;
    case ImageFault::TOO_LARGE:
      appendDecimal(number, static_cast<long>(size), 1);
      say("image ", options.imageName, " is larger than the code image (", capacity,
          " bytes): ", textView(number));
      break;
    case ImageFault::BAD_HEX_RECORD:
      appendDecimal(number, reading.line, 1);
      say("image ", options.imageName, ": line ", textView(number), " is no Intel HEX record");
      break;
    case ImageFault::BEYOND_IMAGE:
      say("image ", options.imageName, ": data at ", textView(fourHexDigits(reading.location)),
          " lies beyond the code image (0000 to ", lastLocation, ")");
      break;
    case ImageFault::TWO_VALUES: {
      FixedText<64> where = makeText<64>(": line ");
      appendDecimal(where, reading.line, 1);
      appendText(where, " gives location ");
      appendText(where, textView(fourHexDigits(reading.location)));
      FixedText<64> values = makeText<64>(" the value ");
      appendText(values, textView(twoHexDigits(reading.value)));
      appendText(values, ", which an earlier record gave as ");
      appendText(values, textView(twoHexDigits(reading.earlier)));
      say("image ", options.imageName, textView(where), textView(values));
      break;
    }
  }
  return DIS_BAD_IMAGE;
}

void sayIgnoredSetLine(std::string_view line, std::string_view word) {
  say("instruction set line ignored, ", word,
      " is no opcode: ", withoutTrailingBlanks(line.substr(0, line.find(';'))));
}

// The set named by -s, or INSTR.SET where the assembler finds it.
int readSet(const DisOptions& options, FileName& name) {
  if (options.setName.size() > MAX_FILE_NAME) {
    say("file name too long: ", options.setName);  // never cut into another name
    return DIS_BAD_SET;
  }
  if (!options.setName.empty()) {
    name = makeText<MAX_FILE_NAME>(options.setName);
  } else if (!findInstructionSet(name)) {
    say("instruction set INSTR.SET not found (in the current folder, on PATH or beside the "
        "program)");
    return DIS_BAD_SET;
  }
  TextInputFile file{};
  int code = openTextInput(file, textView(name));
  if (code == 0) {
    protectOpenInput(file);  // the file read, whatever its name leads to later
    SetReading reading = readInstructionSet(file, sayIgnoredSetLine);
    code = reading.code;
    if (reading.full)
      say("instruction set ", textView(name), " has more than 250 entries; the rest are ignored");
  }
  int closing = closeTextInput(file);
  if (code == 0) code = closing;
  if (code != 0) {
    say("cannot read instruction set ", textView(name), ": ", textView(fileErrorText(code)));
    return DIS_BAD_SET;
  }
  return DIS_DONE;
}

int checkEntryPoints(const DisOptions& options, Disassembly& d) {
  for (int i = 0; i < options.entryCount; ++i) {
    int at = options.entryPoints[i];
    if (at >= d.image.length || !d.image.present[at]) {
      say("entry point ", textView(fourHexDigits(at)), " lies outside the image");
      return DIS_USAGE;
    }
    d.entryPoints[d.entryCount++] = at;
  }
  return DIS_DONE;
}

// To the named file, which may be neither the image nor the set (protected as it was
// read); else to standard output.
int writeOutput(const DisOptions& options) {
  std::string_view text(run.source.bytes, run.source.length);
  if (options.sourceName.empty()) {
    int code = screenWrite(text);
    if (code == 0) code = screenFlush();
    if (code != 0) say("cannot write the source to standard output");
    return code == 0 ? DIS_DONE : DIS_NO_OUTPUT;
  }
  protectInputFile(options.imageName);
  protectInstructionSet();
  TextOutputFile file{};
  int code = createTextOutput(file, options.sourceName);
  if (code == 0) markUnfinished(options.sourceName);
  if (code == 0) code = writeText(file, text);
  int closing = closeTextOutput(file);
  if (code == 0) code = closing;
  if (code != 0) {
    say("cannot write ", options.sourceName, ": ", textView(fileErrorText(code)));
    // A source cut short is not left behind as if it were whole.
    removeIfUnfinished(options.sourceName);
  }
  markFinished(options.sourceName);
  keepOnSignal(options.sourceName);
  return code == 0 ? DIS_DONE : DIS_NO_OUTPUT;
}

}  // namespace

int runDisassembler() {
  // --help and --version hold wherever they stand, before any other word is read.
  if (answerInformationOption(TAVIR_DIS)) {
    screenFlush();
    return DIS_DONE;
  }
  DisOptions options;
  int status = parseOptions(options);
  if (status != DIS_DONE) return status;
  Disassembly& d = run.disassembly;
  d = Disassembly{};
  status = readImage(options, d.image);
  if (status != DIS_DONE) return status;
  FileName setName{};
  status = readSet(options, setName);
  if (status != DIS_DONE) return status;
  status = checkEntryPoints(options, d);
  if (status != DIS_DONE) return status;
  d.linear = options.linear;
  d.extended = options.extended;
  buildOpcodeMap(d.map);
  disassemble(d);
  int firstData;
  if (!writeSource(d, SourceHeader{options.imageName, textView(setName)}, run.source, firstData)) {
    say("instruction set ", textView(setName),
        " declares no data statement (DB DATA) for the byte at ",
        textView(fourHexDigits(firstData)));
    return DIS_BAD_SET;
  }
  return writeOutput(options);
}
