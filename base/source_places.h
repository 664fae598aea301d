// The places of statements (file and physical line), and the copy of every report
// that --gnu-errors writes to standard error in the form editors jump to:
// "FILE:LINE: error: TEXT", "FILE:LINE: warning: TEXT", or "tavir: error: TEXT" for a
// report that concerns no statement.
#pragma once

#include <string_view>

#include "base/assembler_state.h"

enum class ReportKind { ERROR, WARNING, NOTE };

// Makes `name` a file of the places and gives its number; the source is the first.
// A name already known gives its number again.
uint8_t registerPlaceFile(std::string_view name);
// A line has been read from the source (or, with `fromInclude`, the include file):
// it becomes the place of what is reported until the next one. Only the reports on
// standard error name places, so without --gnu-errors none is kept.
inline void countPhysicalLine(bool fromInclude) {
  if (!state.gnuErrorsSwitch) return;
  if (fromInclude) {
    state.places.current = SourcePlace{++state.places.includeLinesRead, state.places.includeFile};
  } else {
    state.places.current = SourcePlace{++state.places.sourceLinesRead, 0};
  }
}
// The place of the statement that a report concerns now: the cell being written in
// the second phase, else the line being assembled.
SourcePlace reportPlace();

// The place of a cell that the first phase stores now.
inline void noteCellPlace(int cell) {
  if (state.gnuErrorsSwitch) state.places.cell[cell] = state.places.current;
}

// With --gnu-errors, the report on standard error at its place; nothing without.
void echoReportAtItsPlace(ReportKind kind, std::string_view text);
inline void echoReport(ReportKind kind, std::string_view text) {
  if (state.gnuErrorsSwitch) echoReportAtItsPlace(kind, text);
}
void echoReportAt(SourcePlace place, ReportKind kind, std::string_view text);
