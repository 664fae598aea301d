#include "base/diagnostics.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/assembler_state.h"
#include "base/checked_files.h"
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
  // Also where the run was already on its abort road, whose exit handler is gone.
  removeUnfinishedOutputs();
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

namespace {

// Room for a message of 255 characters with every one a tab, and the line reference
// (copied whole, see LineReference).
struct ReportLine {
  char text[2 * MAX_LINE + 40];
};

constexpr char TAB = '\t';

// Copies `n` bytes (at least one word) a word at a time, the last word ending at the
// text's end (overlapping the one before it) so that nothing outside it is read; true when one of the
// bytes is a tab.
template <typename Word>
bool copyWordsFindingTab(char* to, const char* from, std::size_t n) {
  constexpr Word ONES = static_cast<Word>(~Word{0}) / 0xFF;
  Word hits = 0;
  auto copyWord = [&](std::size_t at) {
    Word w;
    std::memcpy(&w, from + at, sizeof w);
    std::memcpy(to + at, &w, sizeof w);
    Word x = w ^ (ONES * TAB);  // a tab byte becomes zero
    hits |= (x - ONES) & ~x;    // the top bit of a zero byte, and of none without one
  };
  for (std::size_t at = 0; at + sizeof(Word) < n; at += sizeof(Word)) copyWord(at);
  copyWord(n - sizeof(Word));
  return (hits & (ONES << 7)) != 0;
}

#if defined(__SSE2__)
// The same sixteen bytes at a time.
bool copyBlocksFindingTab(char* to, const char* from, std::size_t n) {
  const __m128i tab = _mm_set1_epi8(TAB);
  __m128i hits = _mm_setzero_si128();
  auto copyBlock = [&](std::size_t at) {
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), b);
    hits = _mm_or_si128(hits, _mm_cmpeq_epi8(b, tab));
  };
  for (std::size_t at = 0; at + 16 < n; at += 16) copyBlock(at);
  copyBlock(n - 16);
  return _mm_movemask_epi8(hits) != 0;
}
#endif

// Copies the text; true when it holds a tab.
bool copyFindingTab(char* to, std::string_view text) {
  const char* from = text.data();
  std::size_t n = text.size();
#if defined(__SSE2__)
  if (n >= 16) return copyBlocksFindingTab(to, from, n);
#endif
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

// Adds one to the number in place; false when a digit more is needed.
bool stepLineReference(LineReference& ref) {
  for (int i = ref.length - 1; i >= 9; --i) {
    if (ref.text[i] != '9') {
      ++ref.text[i];
      return true;
    }
    ref.text[i] = '0';
  }
  return false;
}

const LineReference& lineReferenceFor(int32_t line) {
  LineReference& ref = state.lastLineReference;
  if (ref.line == line) return ref;
  bool next = ref.line > 0 && line > ref.line && line - ref.line == 1;
  if (!next || !stepLineReference(ref)) {
    char* end = putDecimal(putText(ref.text, "    Line "), line, 0);
    ref.length = static_cast<uint8_t>(end - ref.text);
  }
  ref.line = line;
  return ref;
}

// A report is built whole, then written with one call to the screen and one to the
// error listing. The message and its detail keep their first 255 characters.
void writeReport(std::string_view message, std::string_view detail) {
  message = message.substr(0, MAX_LINE);
  detail = detail.substr(0, MAX_LINE - message.size());
  ReportLine line;
  char* p = putExpanded(putExpanded(line.text, message), detail);
  if (state.lineCounter != 0) {
    const LineReference& ref = lineReferenceFor(state.lineCounter);
    std::memcpy(p, ref.text, sizeof ref.text);
    p += ref.length;
  }
  std::string_view text(line.text, static_cast<std::size_t>(p - line.text));
  if (!text.empty()) state.screenLineOpen = true;
  checkFileOperation(screenWriteLine(text));
  state.screenLineOpen = false;
  if (state.errorFileOpen) checkFileOperation(writeTextLine(state.errorFile, text));
  ++state.errorCount;
}

}  // namespace

void reportError(std::string_view message, std::string_view detail) {
  writeReport(message, detail);
}

void reportError(std::string_view message) { writeReport(message, {}); }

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
