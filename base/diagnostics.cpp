#include "base/diagnostics.h"

#include "base/assembler_state.h"
#include "platform/console.h"
#include "platform/process.h"

namespace {

struct ErrorText {
  int code;
  const char* text;
};

const ErrorText ERROR_TEXTS[] = {
    {0, "No error."},
    {1, "Invalid DOS function number"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Invalid file handle"},
    {100, "Disk read error."},
    {101, "Disk write error."},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {106, "Invalid numeric format"},
    {150, "Disk is write-protected"},
    {151, "Unknown unit"},
    {152, "Drive not ready"},
    {153, "Unknown command"},
    {154, "CRC error in data"},
    {155, "Bad drive request structure length"},
    {156, "Disk seek error"},
    {157, "Unknown media type"},
    {158, "Sector not found"},
    {159, "Printer out of paper"},
    {160, "Device write fault"},
    {161, "Device read fault"},
    {162, "Hardware failure"},
};

// To the screen and, while it is open, to the error listing.
void writeErrorText(std::string_view text) {
  screenText(text);
  if (state.errorFileOpen) checkFileOperation(writeText(state.errorFile, text));
}

void writeErrorLineEnd() {
  checkFileOperation(screenLineEnd());
  state.screenLineOpen = false;
  if (state.errorFileOpen) checkFileOperation(writeLineEnd(state.errorFile));
}

void lineReference() {
  if (state.lineCounter != 0) {
    char ref[40] = "    Line ";
    char* end = putDecimal(ref + 9, state.lineCounter, 0);
    writeErrorText(std::string_view(ref, static_cast<std::size_t>(end - ref)));
  }
  writeErrorLineEnd();
}

}  // namespace

[[noreturn]] void fatalFileError(int code) {
  // A screen that cannot be written must not recurse into another fatal report.
  if (!state.fatalReportStarted) {
    state.fatalReportStarted = true;
    FixedText<80> line{};
    appendText(line, "Fatal error ");
    appendDecimal(line, code, 0);
    appendText(line, ": ");
    appendText(line, textView(fileErrorText(code)));
    if (state.screenLineOpen) screenLineEnd();  // the report stands on a line of its own
    screenWrite(textView(line));
    screenLineEnd();
  }
  endProcess(code);
}

void screenText(std::string_view text) {
  if (!text.empty()) state.screenLineOpen = true;
  checkFileOperation(screenWrite(text));
}

void screenLine(std::string_view text) {
  screenText(text);
  checkFileOperation(screenLineEnd());
  state.screenLineOpen = false;
}

void writeErrorLine(std::string_view text) {
  writeErrorText(text);
  writeErrorLineEnd();
}

void reportError(std::string_view message, std::string_view detail) {
  LineText full;  // only its first `length` bytes are ever read
  full.length = 0;
  appendText(full, message);
  appendText(full, detail);
  reportError(textView(full));
}

void reportError(std::string_view message) {
  std::size_t start = 0;
  for (std::size_t i = message.find('\t'); i != std::string_view::npos;
       i = message.find('\t', start)) {
    writeErrorText(message.substr(start, i - start));
    writeErrorText("  ");
    start = i + 1;
  }
  writeErrorText(message.substr(start));
  finishErrorReport();
}

void finishErrorReport() {
  lineReference();
  ++state.errorCount;
}

FixedText<40> fileErrorText(int code) {
  FixedText<40> text{};
  for (const ErrorText& e : ERROR_TEXTS) {
    if (e.code == code) {
      setText(text, e.text);
      return text;
    }
  }
  setText(text, "Unknown error: ");
  appendDecimal(text, code, 5);
  return text;
}

bool reportFileError(int code) {
  if (code == 0) return true;
  screenText("File Error: ");
  screenLine(textView(fileErrorText(code)));
  return false;
}
