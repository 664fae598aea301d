#include "base/checked_files.h"

#include "base/assembler_state.h"
#include "base/diagnostics.h"
#include "platform/process.h"

bool openTextForReading(TextInputFile& file, std::string_view name) {
  FileName cut = makeText<MAX_FILE_NAME>(name);
  return reportFileError(openTextInput(file, textView(cut)));
}

void writeFileLines(TextOutputFile& file, std::string_view lines) {
  checkFileOperation(writeTextLines(file, lines));
}
