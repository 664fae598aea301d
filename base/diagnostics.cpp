#include "base/diagnostics.h"

#include <cstring>

#include "base/assembler_state.h"
#include "base/unfinished_outputs.h"
#include "base/number_text.h"
#include "base/source_places.h"
#include "platform/byte_scan.h"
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
  state.console.screenLineOpen = false;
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
  if (!state.console.fatalReportStarted) {
    state.console.fatalReportStarted = true;
    FixedText<80> line{};
    appendText(line, "Fatal error ");
    appendDecimal(line, code, 0);
    appendText(line, ": ");
    appendText(line, textView(fileErrorText(code)));
    if (state.console.screenLineOpen) screenLineEnd();  // the report stands on a line of its own
    screenWrite(textView(line));
    screenLineEnd();
    // No place: the statement of the last report need not be the one that failed.
    echoReportAt(SourcePlace{}, ReportKind::ERROR, textView(line));
  }
  // Also where the run was already on its abort road, whose exit handler is gone.
  removeUnfinishedOutputs();
  endProcess(code);
}

void screenText(std::string_view text) {
  if (!text.empty()) state.console.screenLineOpen = true;
  checkFileOperation(screenWrite(text));
}

void screenLine(std::string_view text) {
  screenText(text);
  checkFileOperation(screenLineEnd());
  state.console.screenLineOpen = false;
}

void writeErrorLine(std::string_view text) {
  writeErrorText(text);
  writeErrorLineEnd();
}

namespace {

// Room for a message of 255 characters with every one a tab, and the line reference
// (copied whole, see LineReference).
struct ReportLine {
  char text[2 * MAX_LINE + 40];
};

constexpr char TAB = '\t';

// Copies `n` bytes (at least one word) a word at a time, the last word ending at the
// text's end (overlapping the one before it) so that nothing outside it is read; true
// when one of the bytes is a tab.
template <typename Word>
bool copyWordsFindingTab(char* to, const char* from, std::size_t n) {
  Word marks = 0;
  auto copyWord = [&](std::size_t at) {
    Word word;
    std::memcpy(&word, from + at, sizeof word);
    std::memcpy(to + at, &word, sizeof word);
    marks |= byteMarks<Word>(word, TAB);
  };
  for (std::size_t at = 0; at + sizeof(Word) < n; at += sizeof(Word)) copyWord(at);
  copyWord(n - sizeof(Word));
  return marks != 0;
}

// The same sixteen bytes at a time.
bool copyBlocksFindingTab(char* to, const char* from, std::size_t n) {
  unsigned tabs = 0;
  auto copyBlock = [&](std::size_t at) {
    Block16 block = loadBlock(from + at);
    storeBlock(to + at, block);
    tabs |= equalBits(block, TAB);
  };
  for (std::size_t at = 0; at + 16 < n; at += 16) copyBlock(at);
  copyBlock(n - 16);
  return tabs != 0;
}

// Copies the text; true when it holds a tab.
bool copyFindingTab(char* to, std::string_view text) {
  const char* from = text.data();
  std::size_t n = text.size();
  if (n >= 16) return copyBlocksFindingTab(to, from, n);
  if (n >= 8) return copyWordsFindingTab<uint64_t>(to, from, n);
  if (n >= 4) return copyWordsFindingTab<uint32_t>(to, from, n);
  bool tab = false;
  for (std::size_t i = 0; i < n; ++i) {
    to[i] = from[i];
    tab |= from[i] == TAB;
  }
  return tab;
}

// Tabs shown as two blanks. Most texts hold none and are only copied.
inline char* putExpanded(char* p, std::string_view text) {
  if (!copyFindingTab(p, text)) return p + text.size();
  for (char c : text) {
    if (c == TAB) {
      *p++ = ' ';
      *p++ = ' ';
    } else {
      *p++ = c;
    }
  }
  return p;
}

// A report is built whole, then written with one call to the screen and one to the
// error listing. The message and its detail keep their first 255 characters.
void writeReport(std::string_view message, std::string_view detail) {
  message = message.substr(0, MAX_LINE);
  detail = detail.substr(0, MAX_LINE - message.size());
  ReportLine line;
  char* p = putExpanded(putExpanded(line.text, message), detail);
  std::string_view shown(line.text, static_cast<std::size_t>(p - line.text));
  if (state.lineCounter != 0) p = putDecimal(putText(p, "    Line "), state.lineCounter, 0);
  std::string_view text(line.text, static_cast<std::size_t>(p - line.text));
  if (!text.empty()) state.console.screenLineOpen = true;
  checkFileOperation(screenWriteLine(text));
  state.console.screenLineOpen = false;
  if (state.errorFileOpen) checkFileOperation(writeTextLine(state.errorFile, text));
  ++state.errorCount;
  echoReport(ReportKind::ERROR, shown);
}

}  // namespace

void reportError(std::string_view message, std::string_view detail) {
  writeReport(message, detail);
}

void reportError(std::string_view message) { writeReport(message, {}); }

void finishErrorReport(std::string_view echoed) {
  lineReference();
  ++state.errorCount;
  echoReport(ReportKind::ERROR, echoed);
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
  FixedText<60> line = makeText<60>("File Error: ");
  appendText(line, textView(fileErrorText(code)));
  screenLine(textView(line));
  echoReport(ReportKind::ERROR, textView(line));
  return false;
}

void reportWarning(std::string_view text) {
  screenLine(text);
  constexpr std::string_view WARNING = "Warning -- ";
  if (text.substr(0, WARNING.size()) == WARNING) text.remove_prefix(WARNING.size());
  echoReport(ReportKind::WARNING, text);
}
