// File operations as the assembler's subsystems use them: opening an input reports a
// failure and says whether it worked; every other failure ends the run.
#pragma once

#include <string_view>

#include "base/assembler_state.h"
#include "base/diagnostics.h"
#include "base/fixed_text.h"
#include "base/unfinished_outputs.h"
#include "platform/files.h"

// At the end of the file gives false; otherwise reads the next line of the open text
// file (at most 255 characters kept, the rest of a longer line skipped). Inline: it
// runs for every line read.
inline bool readFileLine(TextInputFile& file, LineText& line) {
  std::size_t length;
  bool atEnd;
  int code = readTextLine(file, line.bytes, MAX_LINE, length, atEnd);
  if (code != 0) fatalFileError(code);
  line.length = static_cast<uint16_t>(length);
  return !atEnd;
}
// Writes the text and a line end. Inline: every listing line comes through here.
inline void writeFileLine(TextOutputFile& file, std::string_view text) {
  checkFileOperation(writeTextLine(file, text));
}
// Writes `blanks` blanks, the text and a line end, as writeFileLine of the whole line.
inline void writeFileLineAfterBlanks(TextOutputFile& file, std::size_t blanks,
                                     std::string_view text) {
  checkFileOperation(writeTextLineAfterBlanks(file, blanks, text));
}
// Writes lines that each end in CR LF, as writeFileLine would write them one by one.
void writeFileLines(TextOutputFile& file, std::string_view lines);
