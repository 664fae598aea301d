// Error reports: assembly errors (counted, with the line at fault, also in the error
// listing) and file errors (screen only, not counted).
#pragma once

#include <cstdint>
#include <string_view>

#include "base/fixed_text.h"

// Reports an assembly error: the message (tabs shown as two blanks), the line
// reference, and one more error counted.
void reportError(std::string_view message);
// The same for a message made of a fixed text and the offending text after it.
void reportError(std::string_view message, std::string_view detail);
// Ends a report whose text the caller wrote itself: the line reference, a line end,
// and one more error counted. `echoed` is the text that standard error gets with
// --gnu-errors (the screen has shown the caller's text, or none).
void finishErrorReport(std::string_view echoed = {});
// Gives true for code 0; otherwise writes "File Error: " and the code's text.
bool reportFileError(int code);
// The text of a file-operation result code.
FixedText<40> fileErrorText(int code);

// Writes the text and a line end to the screen and, while it is open, to the error
// listing; nothing is counted.
void writeErrorLine(std::string_view text);

// A line on the screen that is not counted (an include file that is not read, an
// optional output that is not written); with --gnu-errors also a warning on standard
// error, without its "Warning -- ".
void reportWarning(std::string_view text);

// Screen output; a screen that cannot be written ends the run like any failed file
// operation.
void screenText(std::string_view text);
void screenLine(std::string_view text);  // text and a line end

// A file operation that nothing else tests has failed: report it and end the run
// with the code as exit status. Does nothing for code 0.
[[noreturn]] void fatalFileError(int code);
inline void checkFileOperation(int code) {
  if (code != 0) fatalFileError(code);
}
