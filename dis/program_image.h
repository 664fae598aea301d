// The image to disassemble: a binary image such as the assembler's .BIN, or an Intel
// HEX file such as its .OBJ, told apart by their content.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/assembler_state.h"

// Locations 0 to length - 1. A location that an Intel HEX file leaves out is absent:
// it is written as a data byte 00 and never traced.
struct ProgramImage {
  uint8_t bytes[EXTENDED_IMAGE_SIZE];
  bool present[EXTENDED_IMAGE_SIZE];
  int length;
  bool fromHex;
  int capacity;  // CODE_IMAGE_SIZE, or with --extended EXTENDED_IMAGE_SIZE
};

enum class ImageFault {
  NONE,
  TOO_LARGE,       // a binary image of more than `capacity` bytes
  BAD_HEX_RECORD,  // `line` is no Intel HEX record, or one of a type not served
  BEYOND_IMAGE,    // a HEX data byte other than 00 at `location` past the code image
  TWO_VALUES,      // `line` gives `location` the value `value`, an earlier record `earlier`
};
struct ImageReading {
  ImageFault fault;
  int line;
  int location;
  uint8_t value, earlier;
};

// Intel HEX is a file that begins with ":" and holds nothing but printable text and
// line ends; anything else is a binary image.
bool looksLikeIntelHex(const uint8_t* content, std::size_t size);
// Fills the image from a file's whole content, at most `capacity` locations. Records
// may repeat a location's value, never give it another.
ImageReading readProgramImage(const uint8_t* content, std::size_t size, ProgramImage& image,
                              int capacity);
