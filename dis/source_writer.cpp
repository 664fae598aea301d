#include "dis/source_writer.h"

#include "base/fixed_text.h"
#include "base/number_text.h"

namespace {

// Columns count from 0 and are minimums: after a label of 8 characters padTo still adds its one
// blank, so the mnemonic moves to column 9.
constexpr std::size_t MNEMONIC_COLUMN = 8;
constexpr std::size_t OPERAND_COLUMN = 16;
constexpr std::size_t COMMENT_COLUMN = 40;

void addLine(SourceText& source, const LineText& line) {
  std::size_t room = SOURCE_CAPACITY - source.length;
  // The 2 is for the CR and LF, so a line goes in whole or not at all.
  if (room < line.length + 2u) return;  // never reached: the capacity holds every line
  std::memcpy(source.bytes + source.length, line.bytes, line.length);
  source.length += line.length;
  source.bytes[source.length++] = '\r';
  source.bytes[source.length++] = '\n';
}

// Blanks up to the column, and at least one.
void padTo(LineText& line, std::size_t column) {
  do appendChar(line, ' ');
  while (line.length < column);
}

// Names from the command line go into comments: a control character would end or
// break the line, so it shows as "?".
void appendShown(LineText& line, std::string_view text) {
  for (char c : text) appendChar(line, (charCode(c) < 32 || charCode(c) == 127) ? '?' : c);
}

// Only `shown` passes through the control character filter; `first` is copied as it stands.
void commentLine(SourceText& source, std::string_view first, std::string_view shown) {
  LineText line{};
  appendText(line, first);
  appendShown(line, shown);
  addLine(source, line);
}

void writeHeader(const Disassembly& d, const SourceHeader& header, SourceText& source) {
  commentLine(source, "; Disassembled by tavir-dis from ", header.imageName);
  LineText line{};
  appendText(line, "; Image: ");
  if (d.image.fromHex) {
    if (d.image.length == 0) {
      appendText(line, "Intel HEX, no data");
    } else {
      appendText(line, "Intel HEX, locations 0000 to ");
      appendText(line, textView(fourHexDigits(d.image.length - 1)));
    }
  } else {
    appendText(line, "binary, ");
    appendDecimal(line, d.image.length, 1);
    appendText(line, " bytes");
  }
  addLine(source, line);
  commentLine(source, "; Instruction set: ", header.setName);
  clearText(line);
  if (d.linear) {
    appendText(line, "; Code: every byte read as an instruction where one fits (--linear)");
  } else {
    appendText(line, "; Code: what control flow reaches from");
    for (int vector : VECTORS) {
      appendChar(line, ' ');
      appendText(line, textView(fourHexDigits(vector)));
    }
    for (int i = 0; i < d.entryCount; ++i) {
      appendChar(line, ' ');
      appendText(line, textView(fourHexDigits(d.entryPoints[i])));
    }
  }
  addLine(source, line);
  commentLine(source,
              d.extended ? "; Rebuild: tavir --extended NAME -b, with this file as NAME.ASM, "
                           "gives these bytes back"
                         : "; Rebuild: tavir NAME -b, with this file as NAME.ASM, gives these "
                           "bytes back",
              "");
  addLine(source, LineText{});
  if (!d.extended) return;
  // The numbers are hex: bytes of two digits, addresses of four with the suffix h.
  LineText radix{};
  padTo(radix, MNEMONIC_COLUMN);
  appendText(radix, "RADIX");
  padTo(radix, OPERAND_COLUMN);
  appendText(radix, "16");
  appendText(radix, "                      ; bytes are two hex digits, addresses end in h");
  addLine(source, radix);
  addLine(source, LineText{});
}

void startLine(const Disassembly& d, int location, LineText& line) {
  clearText(line);
  if (d.labelled[location]) appendText(line, textView(labelName(d, location)));
  padTo(line, MNEMONIC_COLUMN);
}

void appendBytes(const Disassembly& d, int location, int count, LineText& line) {
  for (int i = 0; i < count; ++i) {
    appendChar(line, ' ');
    if (i == 0) appendChar(line, ' ');
    appendText(line, textView(twoHexDigits(d.image.bytes[location + i])));
  }
}

void writeInstruction(const Disassembly& d, int location, SourceText& source) {
  Instruction ins = decodeAt(d, location);
  LineText line;  // startLine empties it; its bytes are written before they are read
  startLine(d, location, line);
  appendText(line, opcodeMnemonic(d.map, ins.opcode));
  FieldText operand = operandText(d, ins);
  if (!isEmpty(operand)) {
    padTo(line, OPERAND_COLUMN);
    appendText(line, textView(operand));
  }
  padTo(line, COMMENT_COLUMN);
  appendText(line, "; ");
  appendText(line, textView(fourHexDigits(location)));
  appendBytes(d, location, ins.form.length, line);
  // A target outside the image has its label at the same bits in the first half; the
  // extended source writes such a target as its address.
  if (!d.extended && ins.target >= 0 && labelLocationFor(d, ins) != ins.target) {
    appendText(line, "  to ");
    appendText(line, textView(fourHexDigits(ins.target)));
  }
  addLine(source, line);
}

std::string_view reasonText(const Disassembly& d, AsData why) {
  switch (why) {
    case AsData::OVERLAP: return "it runs into other code or a label";
    case AsData::CALL_LOCATION:
      if (d.extended) return "the assembler refuses a CALL in the last two locations of a bank";
      return "the assembler refuses a byte 14 of an instruction at 07FE or 07FF";
    case AsData::NO_NAME: return "the 100 names are taken and its target needs one";
    case AsData::NO_LABEL_PLACE: return "its target lies outside the image and needs a label";
    case AsData::OPERAND: return "its operand would select another entry of the set";
    case AsData::NO: break;
  }
  return "";
}

// "; 0123  JMP 3A3 as data: ..." before the bytes of an instruction written as data.
void writeDataNote(const Disassembly& d, int location, SourceText& source) {
  Instruction ins = decodeAt(d, location);
  LineText line{};
  appendText(line, "; ");
  appendText(line, textView(fourHexDigits(location)));
  appendText(line, "  ");
  appendText(line, opcodeMnemonic(d.map, ins.opcode));
  if (ins.form.operand == OperandForm::FIXED || ins.form.operand == OperandForm::IMMEDIATE) {
    appendChar(line, ' ');
    appendText(line, opcodePattern(d.map, ins.opcode));
  }
  if (ins.target >= 0) {
    if (ins.form.operand != OperandForm::IMMEDIATE) appendChar(line, ' ');
    appendText(line, textView(fourHexDigits(ins.target)));
  } else if (ins.form.operand == OperandForm::IMMEDIATE) {
    appendText(line, textView(twoHexDigits(ins.operand)));
  }
  appendText(line, " is written as data: ");
  appendText(line, reasonText(d, d.asData[location]));
  addLine(source, line);
}

// Data bytes from `location` up to the next line start, 16 at most; gives the count.
// With --extended a line ends where a gap begins.
int writeData(const Disassembly& d, int location, int noteEnd, const bool* gap,
              SourceText& source) {
  bool present = d.image.present[location];
  int count = 1;
  while (count < DATA_ITEMS_PER_LINE) {
    int next = location + count;
    if (next >= d.image.length || d.length[next] != 0 || d.labelled[next] ||
        d.asData[next] != AsData::NO || next == noteEnd || (next % 16 == 0 && next > noteEnd) ||
        d.image.present[next] != present || gap[next])
      break;
    ++count;
  }
  LineText line;  // as in writeInstruction
  startLine(d, location, line);
  appendText(line, dataMnemonic(d.map));
  padTo(line, OPERAND_COLUMN);
  for (int i = 0; i < count; ++i) {
    if (i > 0) appendChar(line, ',');
    appendText(line, textView(twoHexDigits(d.image.bytes[location + i])));
  }
  padTo(line, COMMENT_COLUMN);
  appendText(line, "; ");
  appendText(line, textView(fourHexDigits(location)));
  if (!present) {
    appendText(line, "  not in the image");
  } else {
    // The bytes as text, for the texts that ROMs keep: "." for the others.
    appendText(line, "  ");
    for (int i = 0; i < count; ++i) {
      uint8_t byte = d.image.bytes[location + i];
      appendChar(line, byte >= 32 && byte < 127 ? static_cast<char>(byte) : '.');
    }
  }
  addLine(source, line);
  return count;
}

// With --extended: the locations left to ORG, which the assembler fills with FF. They
// are the ones no record of the image holds, and every run of 16 or more FF bytes
// that is data and carries no label; the image's last byte is always written, so
// that the image keeps its size.
void findGaps(const Disassembly& d, bool* gap) {
  static bool code[EXTENDED_IMAGE_SIZE];
  std::memset(code, 0, sizeof code);
  for (int location = 0; location < d.image.length; ++location) {
    int length = d.length[location];
    if (length == 0 && d.asData[location] != AsData::NO) length = decodeAt(d, location).form.length;
    for (int k = 0; k < length && location + k < d.image.length; ++k) code[location + k] = true;
  }
  int last = d.image.length - 1;
  for (int location = 0; location < d.image.length;) {
    auto erased = [&](int at) {
      return at < last && d.image.present[at] && d.image.bytes[at] == 0xFF && !code[at] &&
             !d.labelled[at] && !d.reached[at];
    };
    if (!d.image.present[location]) {
      gap[location++] = true;
      continue;
    }
    int end = location;
    while (end < d.image.length && erased(end)) ++end;
    if (end - location >= DATA_ITEMS_PER_LINE)
      for (int k = location; k < end; ++k) gap[k] = true;
    location = end > location ? end : location + 1;
  }
}

void writeOrigin(int location, SourceText& source) {
  LineText line{};
  padTo(line, MNEMONIC_COLUMN);
  appendText(line, "ORG");
  padTo(line, OPERAND_COLUMN);
  // With its suffix the address reads as hex in any radix, and 0B10h is no binary 0b10.
  appendText(line, textView(fourHexDigits(location)));
  appendChar(line, 'h');
  addLine(source, line);
}

}  // namespace

bool writeSource(const Disassembly& d, const SourceHeader& header, SourceText& source,
                 int& firstData) {
  source.length = 0;
  firstData = -1;
  static bool gap[EXTENDED_IMAGE_SIZE + 1];
  std::memset(gap, 0, sizeof gap);
  if (d.extended) findGaps(d, gap);
  // A gap is left to ORG: it needs no data statement.
  for (int location = 0; location < d.image.length && firstData < 0;)
    if (d.length[location] != 0) {
      location += d.length[location];
    } else if (gap[location]) {
      ++location;
    } else {
      firstData = location;
    }
  if (firstData >= 0 && d.map.dataEntry == 0) return false;
  writeHeader(d, header, source);
  int noteEnd = -1;
  bool afterGap = false;
  for (int location = 0; location < d.image.length;) {
    if (gap[location]) {
      ++location;
      afterGap = true;
      continue;
    }
    if (afterGap) writeOrigin(location, source);
    afterGap = false;
    if (d.length[location] != 0) {
      writeInstruction(d, location, source);
      location += d.length[location];
      continue;
    }
    if (d.asData[location] != AsData::NO) {
      writeDataNote(d, location, source);
      noteEnd = location + decodeAt(d, location).form.length;
    }
    location += writeData(d, location, noteEnd, gap, source);
  }
  return true;
}
