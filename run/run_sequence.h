// The order of a whole run, its reading loop, the abort key and the ways out.
#pragma once

#include <string_view>

#include "platform/files.h"
#include "run/fixed_text.h"

// The whole run, from start-up to the end of the process.
[[noreturn]] void runAssembler();

bool openTextForReading(TextInputFile& file, std::string_view name);
void openSource(std::string_view name);
void assembleSource();
// Reads the next line of an open text file; a failed read ends the run.
void readLine(TextInputFile& file, LineText& line);
bool atEndOfFile(TextInputFile& file);

void checkAbortKey();
[[noreturn]] void abortAssembly();
void closeOnExit();
void installCloseOnExit();
