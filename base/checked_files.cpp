#include "base/checked_files.h"

#include "base/assembler_state.h"
#include "base/diagnostics.h"
#include "platform/process.h"

void writeFileLines(TextOutputFile& file, std::string_view lines) {
  checkFileOperation(writeTextLines(file, lines));
}
