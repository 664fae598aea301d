#include "base/source_places.h"

#include "base/number_text.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/whole_files.h"

uint8_t registerPlaceFile(std::string_view name) {
  FileName hostName;  // only its first `length` bytes are made and read
  hostName.length = static_cast<uint16_t>(hostFileName(name, hostName.bytes, MAX_FILE_NAME));
  for (int i = 0; i < state.places.fileCount; ++i) {
    if (textView(state.places.fileNames[i]) == textView(hostName)) return static_cast<uint8_t>(i);
  }
  if (state.places.fileCount >= MAX_PLACE_FILES) return MAX_PLACE_FILES;  // no place kept
  setText(state.places.fileNames[state.places.fileCount], textView(hostName));
  return state.places.fileCount++;
}

SourcePlace reportPlace() {
  int cell = state.places.reportCell;
  if (cell >= 1 && cell <= EXTENDED_IMAGE_SIZE) return state.places.cell[cell];
  return state.places.current;
}

void echoReportAt(SourcePlace place, ReportKind kind, std::string_view text) {
  if (!state.gnuErrorsSwitch) return;
  static const char* const KIND_TEXT[] = {": error: ", ": warning: ", ": note: "};
  // Room for the name, the line number, the kind and a message of 255 characters
  // with every tab shown as two blanks.
  char line[MAX_FILE_NAME + 16 + 12 + 2 * MAX_LINE + 1];
  char* p = line;
  if (place.line > 0 && place.file < state.places.fileCount) {
    p = putText(p, textView(state.places.fileNames[place.file]));
    *p++ = ':';
    p = putDecimal(p, place.line, 0);
  } else {
    p = putText(p, "tavir");
  }
  p = putText(p, KIND_TEXT[static_cast<int>(kind)]);
  text = text.substr(0, 2 * MAX_LINE);
  p = putText(p, text);
  *p++ = '\n';
  screenFlush();  // what the screen has shown comes first where both go to one place
  // A failure is not reported: the screen has shown the report already.
  writeErrorStream(std::string_view(line, static_cast<std::size_t>(p - line)));
}

void echoReportAtItsPlace(ReportKind kind, std::string_view text) {
  echoReportAt(reportPlace(), kind, text);
}
