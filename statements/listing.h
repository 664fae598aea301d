// The temporary listing as the first phase writes it: every line counted, so that the
// work file knows each data line by its number.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/assembler_state.h"
#include "base/checked_files.h"

// Quirk: a listing line keeps only the first 100 characters of a comment, the ";"
// included.
constexpr std::size_t COMMENT_LENGTH = 100;

// Every line of the temporary listing is written through here, or counted where it
// is written as listCommentLine writes it.
inline void listLine(std::string_view text) {
  writeFileLine(state.listingFile, text);
  ++state.listing.written;
}
