// Where a statement stands, for the reports on standard error.
#pragma once

#include <cstdint>

// A file of the run (0 the source, then each include file in the order first opened)
// and its physical line there. Line 0: no place is known.
struct SourcePlace {
  int32_t line;
  uint8_t file;
};
