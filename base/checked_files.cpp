#include "base/checked_files.h"

#include "base/assembler_state.h"
#include "base/diagnostics.h"

bool openTextForReading(TextInputFile& file, std::string_view name) {
  FileName cut = makeText<MAX_FILE_NAME>(name);
  return reportFileError(openTextInput(file, textView(cut)));
}

// Out of line, so that the reading loops keep nothing of it in their frames.
bool readLineUnlessAtEndSlowly(TextInputFile& file, LineText& line) {
  std::size_t length = 0;
  bool atEnd = true;
  int code = readTextLineUnlessAtEndSlowly(file, line.bytes, MAX_LINE, length, atEnd);
  if (code != 0) fatalFileError(code);
  line.length = static_cast<uint16_t>(length);
  return !atEnd;
}

void writeFileLines(TextOutputFile& file, std::string_view lines) {
  checkFileOperation(writeTextLines(file, lines));
}

bool fileExists(std::string_view name) { return directoryEntryExists(name); }
