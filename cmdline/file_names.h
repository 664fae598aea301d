// Every file name of a run, derived from the source name in one place.
#pragma once

#include <string_view>

#include "base/fixed_text.h"

// Completes the source name and derives every other name that the command line left
// empty: the error listing, work file, temporary listing, label listing, hex dump,
// binary image and object file. A name that a file name would cut, or that ends in
// a folder separator, is refused (refuseFileName).
void deriveFileNames();

// Stores a name typed on the command line, refusing one that the field would cut.
void storeFileName(FileName& field, std::string_view typed);

// Ends the run before any file is made, with a message that names the name whole
// (`name` followed by `extension`): no name is ever taken for another file.
[[noreturn]] void refuseFileName(std::string_view reason, std::string_view name,
                                 std::string_view extension = "");
