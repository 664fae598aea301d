// Whole files for the tools beside the assembler: a file read into memory at once,
// and the process's error stream. The disassembler reads its image this way and says
// what went wrong on the error stream, so that a source on standard output stays
// clean.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/result_codes.h"

// Reads the disk file `name` (found in any letter case, as every input) into `bytes`:
// at most `capacity` bytes; `longer` is set when the file holds more than that.
int readWholeFile(std::string_view name, uint8_t* bytes, std::size_t capacity, std::size_t& length,
                  bool& longer);

// Writes the text to the process's error stream, unbuffered.
int writeErrorStream(std::string_view text);
