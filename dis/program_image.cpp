#include "dis/program_image.h"

#include "base/number_text.h"

namespace {

bool isLineEnd(uint8_t c) { return c == '\r' || c == '\n'; }

int recordDigit(uint8_t c) { return hexValueInAnyCase(static_cast<char>(c)); }

// The byte written as two hex digits at `text`, or -1.
int hexByte(const uint8_t* text) {
  int high = recordDigit(text[0]), low = recordDigit(text[1]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

void readBinary(const uint8_t* content, std::size_t size, ProgramImage& image) {
  for (std::size_t i = 0; i < size; ++i) {
    image.bytes[i] = content[i];
    image.present[i] = true;
  }
  image.length = static_cast<int>(size);
}

enum class Record { DATA, END, BAD, TWO_VALUES };

// One record ":LLAAAATT<data>CC" without its line end; data bytes are stored in the
// image as they come. A byte that differs from one an earlier record gave the same
// location is a conflict (`conflict` tells which): no value silently wins.
Record readRecord(const uint8_t* text, std::size_t size, ProgramImage& image, int& beyond,
                  ImageReading& conflict) {
  if (size < 11 || text[0] != ':' || size % 2 == 0) return Record::BAD;
  uint8_t values[255 + 5];
  std::size_t count = (size - 1) / 2;
  if (count > sizeof values) return Record::BAD;
  unsigned sum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    int v = hexByte(text + 1 + 2 * i);
    if (v < 0) return Record::BAD;
    values[i] = static_cast<uint8_t>(v);
    sum += static_cast<unsigned>(v);
  }
  if (values[0] + 5u != count || sum % 256 != 0) return Record::BAD;
  int address = values[1] * 256 + values[2];
  switch (values[3]) {
    case 0:
      for (int i = 0; i < values[0]; ++i) {
        int location = address + i;
        uint8_t byte = values[4 + i];
        if (location >= image.capacity) {
          // The assembler fills its last record with 00 past the code: that is no data.
          if (byte != 0 && beyond < 0) beyond = location;
          continue;
        }
        if (image.present[location] && image.bytes[location] != byte) {
          conflict = ImageReading{ImageFault::TWO_VALUES, 0, location, byte, image.bytes[location]};
          return Record::TWO_VALUES;
        }
        image.bytes[location] = byte;
        image.present[location] = true;
        if (location >= image.length) image.length = location + 1;
      }
      return Record::DATA;
    case 1: return Record::END;
    case 2:
    case 4:
      // A segment or linear base of 0 changes nothing; any other lies past the image.
      if (values[0] == 2 && values[4] == 0 && values[5] == 0) return Record::DATA;
      return Record::BAD;
    case 3:
    case 5: return Record::DATA;  // a start address: nothing to place
    default: return Record::BAD;
  }
}

ImageReading readHex(const uint8_t* content, std::size_t size, ProgramImage& image) {
  std::size_t at = 0;
  int line = 0;
  int beyond = -1;
  while (at < size) {
    std::size_t end = at;
    while (end < size && !isLineEnd(content[end])) ++end;
    ++line;
    std::size_t start = at, stop = end;
    while (start < stop && (content[start] == ' ' || content[start] == '\t')) ++start;
    while (stop > start &&
           (content[stop - 1] == ' ' || content[stop - 1] == '\t' || content[stop - 1] == 26))
      --stop;
    if (stop > start) {
      ImageReading conflict{};
      Record record = readRecord(content + start, stop - start, image, beyond, conflict);
      if (record == Record::BAD) return ImageReading{ImageFault::BAD_HEX_RECORD, line, 0, 0, 0};
      if (record == Record::TWO_VALUES) {
        conflict.line = line;
        return conflict;
      }
      if (record == Record::END) break;
    }
    at = end;
    if (at < size && content[at] == '\r') ++at;
    if (at < size && content[at] == '\n') ++at;
  }
  if (beyond >= 0) return ImageReading{ImageFault::BEYOND_IMAGE, 0, beyond, 0, 0};
  return ImageReading{ImageFault::NONE, 0, 0, 0, 0};
}

}  // namespace

bool looksLikeIntelHex(const uint8_t* content, std::size_t size) {
  if (size == 0 || content[0] != ':') return false;
  for (std::size_t i = 0; i < size; ++i) {
    uint8_t c = content[i];
    bool text = (c >= 32 && c < 127) || c == '\t' || isLineEnd(c) || c == 26;
    if (!text) return false;
  }
  return true;
}

ImageReading readProgramImage(const uint8_t* content, std::size_t size, ProgramImage& image,
                              int capacity) {
  image = ProgramImage{};
  image.capacity = capacity;
  image.fromHex = looksLikeIntelHex(content, size);
  if (image.fromHex) return readHex(content, size, image);
  if (size > static_cast<std::size_t>(capacity))
    return ImageReading{ImageFault::TOO_LARGE, 0, 0, 0, 0};
  readBinary(content, size, image);
  return ImageReading{ImageFault::NONE, 0, 0, 0, 0};
}
