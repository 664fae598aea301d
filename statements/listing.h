// The temporary listing as the first phase writes it: every line counted, so that the
// work file knows each data line by its number.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "base/assembler_state.h"
#include "base/checked_files.h"

// Quirk: a listing line keeps only the first 100 characters of a comment, the ";"
// included.
constexpr std::size_t COMMENT_LENGTH = 100;

// The columns of a listing line, put at `p`, which has room for them and for the 30
// bytes that a field copy always moves; each gives the end of what it put.
// The whole 30 bytes of a field are moved; the bytes past its length are overwritten
// by what comes next or lie past the end of the line.
inline char* putField(char* p, const FieldText& field) {
  std::memcpy(p, field.bytes, FIELD_LENGTH);
  return p + field.length;
}
// Right-aligned in `width` columns; a longer field is written whole.
inline char* putAligned(char* p, const FieldText& field, int width) {
  std::memset(p, ' ', static_cast<std::size_t>(width));
  return putField(field.length < width ? p + width - field.length : p, field);
}
inline char* putBlanks(char* p, int count) {
  std::memset(p, ' ', static_cast<std::size_t>(count));
  return p + count;
}

// Every line of the temporary listing is written through here, or counted where it
// is written as listCommentLine writes it.
inline void listLine(std::string_view text) {
  writeFileLine(state.listingFile, text);
  ++state.listing.written;
}
// The work file's record of the line just listed: it shows `cells` cells from cell
// `first` on, from `column`, and their references are replaced there and nowhere else.
inline void noteListedCells(std::size_t column, int first, int cells) {
  ListingLines& listing = state.listing;
  if (listing.cellsLineCount == MAX_CELLS_LINES) return;  // each shows a cell of its own
  listing.cellsLine[listing.cellsLineCount++] =
      CellsLine{listing.written, static_cast<int16_t>(first), static_cast<uint8_t>(cells),
                static_cast<uint8_t>(column)};
}
