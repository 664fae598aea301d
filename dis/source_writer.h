// The source the disassembler writes: a header, then one line for every instruction
// and data lines of up to 16 bytes, every line ending in CR LF as the assembler reads
// them.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/assembler_state.h"
#include "dis/disassembly.h"

constexpr int DATA_ITEMS_PER_LINE = 16;
// Every location a line, a note before each instruction written as data, the header.
constexpr std::size_t SOURCE_CAPACITY = (2 * EXTENDED_IMAGE_SIZE + 16) * (MAX_LINE + 2);

struct SourceText {
  char bytes[SOURCE_CAPACITY];
  std::size_t length;
};

struct SourceHeader {
  std::string_view imageName;
  std::string_view setName;
};

// False when a byte must be written as data and the set declares no data statement;
// `firstData` then tells where.
bool writeSource(const Disassembly& d, const SourceHeader& header, SourceText& source,
                 int& firstData);
