#include <cstring>
#include <string>
#include <vector>

#include "dis/disassembly.h"
#include "dis/opcode_map.h"
#include "dis/program_image.h"
#include "dis/source_writer.h"
#include "tests/support/state_fixture.h"

namespace {

using OpcodeMapTest = StateTest;
using DisassemblyTest = StateTest;

// What the map says of an opcode: "MNEMONIC|pattern|form length flow", or "-".
std::string describe(const OpcodeMap& map, int opcode) {
  const OpcodeForm& f = map.form[opcode];
  if (f.entry == 0) return "-";
  static const char* const FORMS[] = {"none", "fixed", "immediate", "address", "page"};
  static const char* const FLOWS[] = {"next", "jump", "call", "branch", "end"};
  return std::string(opcodeMnemonic(map, opcode)) + "|" + std::string(opcodePattern(map, opcode)) +
         "|" + FORMS[static_cast<int>(f.operand)] + " " + std::to_string(f.length) + " " +
         FLOWS[static_cast<int>(f.flow)];
}

TEST_F(OpcodeMapTest, EachOpcodeTakesTheFirstEntryASourceCanWriteBack) {
  loadInstructionLines({
      "ADD none 03 2",  // a guard line: its lower-case pattern is never matched
      "ADD A,# 03 2",
      "ADD A,R0 68 1",
      "INC A 17 1",
      "XYZ A 17 1",  // 17 is taken already
      "CLR A 27 1",
      "CLR 99",  // the mnemonic alone finds CLR A first
      "NOP 00",
      "JNZ $ 96 2",
      "DJNZ R0,# E8 2",
      "RET 83",
      "JMPP @A B3 1",
      "MOVX A,#B 55 2",  // cut at its first "#": no source finds this pattern
      "SWAP A 47 2",     // a one-byte form that wants a second byte
      "ORL A,# 7 2",     // not two hex digits
      "ORL A,R1 4a 1",   // nor upper-case ones
      "mov A,R2 FA 1",   // lower-case mnemonic
      "DB DATA",
      "DB 3F 1",  // the data statement owns DB
      "JMP $ 04 2",
      "CALL $ 14 2",
      "ORG 11",
      "LONG ABCDEFGHIJKLMNOPQRSTUVWXYZ12# 12 2",  // no room for two digits after it
      "LONG ABCDEFGHIJKLMNOPQRSTUVWXY# 13 2",
  });
  OpcodeMap map;
  buildOpcodeMap(map);
  struct Case {
    int opcode;
    const char* expected;
  } cases[] = {
      {0x03, "ADD|A,#|immediate 2 next"},
      {0x68, "ADD|A,R0|fixed 1 next"},
      {0x17, "INC|A|fixed 1 next"},
      {0x27, "CLR|A|fixed 1 next"},
      {0x99, "-"},
      {0x00, "NOP||none 1 next"},
      {0x96, "JNZ|$|address 2 branch"},
      {0xE8, "DJNZ|R0,#|immediate 2 branch"},
      {0x83, "RET||none 1 end"},
      {0xB3, "JMPP|@A|fixed 1 end"},
      {0x55, "-"},
      {0x47, "-"},
      {0x07, "-"},
      {0x4A, "-"},
      {0xFA, "-"},
      {0x3F, "-"},
      {0x11, "-"},
      {0x12, "-"},
      {0x13, "LONG|ABCDEFGHIJKLMNOPQRSTUVWXY#|immediate 2 next"},
      {0x04, "JMP|$|page 2 jump"},
      {0xE4, "JMP|$|page 2 jump"},
      {0x14, "CALL|$|page 2 call"},
      {0x74, "CALL|$|page 2 call"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, describe(map, c.opcode)) << c.opcode;
  EXPECT_EQ("DB", dataMnemonic(map));
}

TEST_F(OpcodeMapTest, JumpsNeedAFirstEntryThatTakesAnOperand) {
  loadInstructionLines({"JMP X 04 1", "JMP $ 04 2", "CALL none 14 2", "CALL $ 14 2"});
  OpcodeMap map;
  buildOpcodeMap(map);
  EXPECT_EQ("-", describe(map, 0x24));
  EXPECT_EQ("CALL|none|page 2 call", describe(map, 0x34));
  EXPECT_EQ(0, map.dataEntry);
}

// ---- images ----

ImageReading readText(const std::string& text, ProgramImage& image) {
  return readProgramImage(reinterpret_cast<const uint8_t*>(text.data()), text.size(), image,
                          CODE_IMAGE_SIZE);
}

TEST(ProgramImageTest, IntelHexIsToldByItsContent) {
  static ProgramImage image;
  struct Case {
    std::string content;
    ImageFault fault;
    int line_or_location;
    bool fromHex;
    int length;
  } cases[] = {
      {":0300100001020FDB\r\n:00000001FF\r\n", ImageFault::NONE, 0, true, 0x13},
      {":0300100001020FDB\n\n:00000001FF\nrest is not read", ImageFault::NONE, 0, true, 0x13},
      {":0300100001020FDC\r\n", ImageFault::BAD_HEX_RECORD, 1, true, 0},
      {":00000001FF\r\n:0300100001020FDB\r\n", ImageFault::NONE, 0, true, 0},
      {":0300100001020FDB\r\n:030010000102\r\n", ImageFault::BAD_HEX_RECORD, 2, true, 0},
      {"\r\n:0300100001020FDB\r\n", ImageFault::NONE, 0, false, 21},
      {":0300100001020FDB\r\n:00000006FA\r\n", ImageFault::BAD_HEX_RECORD, 2, true, 0},
      {":020000040000FA\r\n:01000000AA55\r\n", ImageFault::NONE, 0, true, 1},
      {":020000040001F9\r\n", ImageFault::BAD_HEX_RECORD, 1, true, 0},
      // The assembler's last record of a whole image runs 16 bytes past it with 00.
      {":1008300000000000000000000000000000000000B8\r\n", ImageFault::NONE, 0, true, 0},
      {":100830000000000000000000000000000000000AAE\r\n", ImageFault::BEYOND_IMAGE, 0x83F, true, 0},
      // Records may repeat a location's value, in either case of digits, never change it.
      {":0300100001020FDB\r\n:0300100001020fdb\r\n:0100110002ec\r\n", ImageFault::NONE, 0, true,
       0x13},
      {":0300100001020FDB\r\n:0100110005E9\r\n", ImageFault::TWO_VALUES, 0x11, true, 0},
      {std::string(":\0", 2), ImageFault::NONE, 0, false, 2},
      {"23", ImageFault::NONE, 0, false, 2},
      {std::string(2096, 'x'), ImageFault::NONE, 0, false, 2096},
      {std::string(2097, 'x'), ImageFault::TOO_LARGE, 0, false, 0},
  };
  for (const Case& c : cases) {
    ImageReading reading = readText(c.content, image);
    SCOPED_TRACE(c.content.substr(0, 40));
    EXPECT_EQ(c.fault, reading.fault);
    EXPECT_EQ(c.fromHex, image.fromHex);
    if (c.fault == ImageFault::BAD_HEX_RECORD) {
      EXPECT_EQ(c.line_or_location, reading.line);
    } else if (c.fault == ImageFault::BEYOND_IMAGE || c.fault == ImageFault::TWO_VALUES) {
      EXPECT_EQ(c.line_or_location, reading.location);
    } else if (c.fault == ImageFault::NONE) {
      EXPECT_EQ(c.length, image.length);
    }
  }
  ASSERT_EQ(ImageFault::NONE, readText(":0300100001020FDB\r\n", image).fault);
  EXPECT_FALSE(image.present[0x0F]);
  EXPECT_TRUE(image.present[0x10] && image.present[0x12]);
  EXPECT_EQ(0x0F, image.bytes[0x12]);
  // Lower-case digits, as other tools write them, give the same bytes.
  ASSERT_EQ(ImageFault::NONE, readText(":03001000aabbccbc\r\n:00000001ff\r\n", image).fault);
  EXPECT_EQ(0xAA, image.bytes[0x10]);
  EXPECT_EQ(0xBB, image.bytes[0x11]);
  EXPECT_EQ(0xCC, image.bytes[0x12]);
}

// ---- tracing, laying out, naming ----

void loadSmallSet() {
  loadInstructionLines({"NOP 00", "MOV A,# 23 2", "JNZ $ 96 2", "DJNZ R0,# E8 2", "RET 83",
                        "JMPP @A B3 1", "JMP $ 04 2", "CALL $ 14 2", "DB DATA"});
}

// A byte of -1 is a location that the image leaves out (an Intel HEX gap).
Disassembly& disassembled(const std::vector<int>& bytes, bool linear = false,
                          std::vector<int> entries = {}, bool extended = false) {
  static Disassembly d;
  d = Disassembly{};
  d.extended = extended;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    d.image.bytes[i] = static_cast<uint8_t>(bytes[i]);
    d.image.present[i] = bytes[i] >= 0;
  }
  d.image.length = static_cast<int>(bytes.size());
  d.linear = linear;
  for (int e : entries) d.entryPoints[d.entryCount++] = e;
  buildOpcodeMap(d.map);
  disassemble(d);
  return d;
}

// "I" for an instruction's first byte, "i" for its second, "." for data, "!" for an
// instruction written as data, "L" marks a label in front.
std::string shape(const Disassembly& d) {
  std::string s;
  for (int at = 0; at < d.image.length; ++at) {
    if (d.labelled[at]) s += 'L';
    if (d.length[at] != 0) {
      s += 'I';
      if (d.length[at] == 2) {
        if (d.labelled[at + 1]) s += 'L';
        s += 'i';
      }
      at += d.length[at] - 1;
    } else {
      s += d.asData[at] != AsData::NO ? '!' : '.';
    }
  }
  return s;
}

TEST_F(DisassemblyTest, CodeIsWhatControlFlowReaches) {
  loadSmallSet();
  struct Case {
    std::vector<int> bytes;
    bool linear;
    std::vector<int> entries;
    const char* expected;
  } cases[] = {
      // JMP 009 at 0, RET at 3 and at 7 (the vectors), 9: JNZ 00D and RET.
      {{0x04, 0x09, 0x01, 0x83, 0x01, 0x01, 0x01, 0x83, 0x01, 0x96, 0x0D, 0x83, 0x01, 0x83},
       false,
       {},
       "Ii.I...I.LIiI.LI"},
      // The same --linear: 01 is no instruction of this set.
      {{0x04, 0x09, 0x01, 0x83, 0x01, 0x01, 0x01, 0x83, 0x01, 0x96, 0x0D, 0x83, 0x01, 0x83},
       true,
       {},
       "Ii.I...I.LIiI.LI"},
      // An entry point; a CALL goes on after itself; JMPP ends the path.
      {{0x83, 0x01, 0x01, 0x83, 0x01, 0x01, 0x01, 0x83, 0x14, 0x0B, 0xB3, 0x00},
       false,
       {8},
       "I..I...IIiILI"},
      // A jump into the second byte of an instruction: the first is written as data.
      {{0x23, 0x83, 0x01, 0x83, 0x01, 0x01, 0x01, 0x83, 0x04, 0x01}, false, {8}, "!LI.I...IIi"},
      // A DJNZ to itself, then a two-byte instruction cut off by the image's end.
      {{0xE8, 0x00, 0x23}, false, {}, "LIi."},
  };
  for (const Case& c : cases) {
    Disassembly& d = disassembled(c.bytes, c.linear, c.entries);
    EXPECT_EQ(c.expected, shape(d)) << "case " << (&c - cases);
  }
}

TEST_F(DisassemblyTest, JumpsOutOfPageZeroNeedTheirLabelsAndTheNamesRunOut) {
  loadSmallSet();
  // 120 JMPs, each to another location of page 1 (a NOP there).
  std::vector<int> bytes(0x200, 0x00);
  for (int i = 0; i < 120; ++i) {
    bytes[2 * i] = 0x24;
    bytes[2 * i + 1] = i;
  }
  Disassembly& d = disassembled(bytes, true);
  EXPECT_EQ(MAX_NAMES, d.labelCount);
  int asData = 0;
  for (int i = 0; i < 120; ++i) {
    if (d.length[2 * i] == 0) {
      EXPECT_EQ(AsData::NO_NAME, d.asData[2 * i]);
      ++asData;
    } else {
      EXPECT_TRUE(d.labelled[0x100 + i]);
    }
  }
  EXPECT_EQ(20, asData);
}

TEST_F(DisassemblyTest, TheAssemblersOwnLimitsMakeInstructionsData) {
  loadSmallSet();
  // A CALL at 07FE, and a MOV A,#14 whose operand is at 07FF.
  std::vector<int> bytes(0x802, 0x00);
  bytes[0x7FE] = 0x14;
  bytes[0x7FF] = 0x10;
  Disassembly& d = disassembled(bytes, true);
  EXPECT_EQ(AsData::CALL_LOCATION, d.asData[0x7FE]);
  bytes[0x7FE] = 0x23;
  bytes[0x7FF] = 0x14;
  EXPECT_EQ(AsData::CALL_LOCATION, disassembled(bytes, true).asData[0x7FE]);
  // A JMP to page 3 in an image of two pages: no place for its label.
  std::vector<int> small = {0x64, 0x10, 0x00};
  EXPECT_EQ(AsData::NO_LABEL_PLACE, disassembled(small, true).asData[0]);
  // In the second half a JMP to page 1 beyond the image takes the label at 110.
  bytes.assign(0x830, 0x00);
  bytes[0x820] = 0x24;
  bytes[0x821] = 0x10;
  Disassembly& high = disassembled(bytes, true);
  EXPECT_EQ(2, high.length[0x820]);
  EXPECT_EQ(0x910, decodeAt(high, 0x820).target);
  EXPECT_TRUE(high.labelled[0x110]);
}

TEST_F(DisassemblyTest, TheSourceShowsAddressesBytesAndLabels) {
  loadSmallSet();
  Disassembly& d = disassembled({0x23, 0x3F, 0x00, 0x96, 0x00, 0x01, 0x02, 0x83}, false);
  static SourceText source;
  int firstData;
  ASSERT_TRUE(writeSource(d, SourceHeader{"ROM.BIN", "INSTR.SET"}, source, firstData));
  std::string text(source.bytes, source.length);
  EXPECT_NE(std::string::npos,
            text.find("\r\nL000    MOV     A,#3F                   ; 0000  23 3F\r\n"
                      "        NOP                             ; 0002  00\r\n"
                      "        JNZ     L000                    ; 0003  96 00\r\n"
                      "        DB      01,02                   ; 0005  ..\r\n"
                      "        RET                             ; 0007  83\r\n"))
      << text;
  EXPECT_EQ(0u, text.find("; Disassembled by tavir-dis from ROM.BIN\r\n"));
  EXPECT_NE(std::string::npos,
            text.find("; Code: what control flow reaches from 0000 0003 0007\r\n"));
  loadInstructionLines({"NOP 00", "RET 83"});
  Disassembly& without = disassembled({0x00, 0x01}, false);
  EXPECT_FALSE(writeSource(without, SourceHeader{"ROM.BIN", "INSTR.SET"}, source, firstData));
  EXPECT_EQ(1, firstData);
}

// Data goes in rows of at most 16 bytes that keep to the image's 16-byte rows.
TEST_F(DisassemblyTest, DataIsWrittenInRowsOfSixteen) {
  loadSmallSet();
  std::vector<int> bytes = {0x83};  // RET, then 40 bytes that nothing reaches
  for (int i = 1; i <= 40; ++i) bytes.push_back(i);
  Disassembly& d = disassembled(bytes, false);
  static SourceText source;
  int firstData;
  ASSERT_TRUE(writeSource(d, SourceHeader{"ROM.BIN", "INSTR.SET"}, source, firstData));
  std::string text(source.bytes, source.length);
  EXPECT_NE(std::string::npos,
            text.find("        RET                             ; 0000  83\r\n"
                      "        DB      01,02,03,04,05,06,07,08,09,0A,0B,0C,0D,0E,0F ; 0001  "
                      "...............\r\n"
                      "        DB      10,11,12,13,14,15,16,17,18,19,1A,1B,1C,1D,1E,1F ; 0010  "
                      "................\r\n"
                      "        DB      20,21,22,23,24,25,26,27,28 ; 0020   !\"#$%&'(\r\n"))
      << text;
}

// An entry point traces what nothing else reaches; labels whose names the set takes
// as mnemonics get the next prefix.
TEST_F(DisassemblyTest, EntryPointsAndTheFallbackLabelPrefix) {
  loadSmallSet();
  addInstructionEntry("L005 77 1");
  indexInstructionTable();
  // RET; then at 0003 a JNZ to 0005 that only the entry point reaches.
  Disassembly& d = disassembled({0x83, 0x01, 0x02, 0x96, 0x05, 0x00, 0x83}, false, {3});
  EXPECT_EQ("I..IiII", shape(d).erase(shape(d).find('L'), 1));
  static SourceText source;
  int firstData;
  ASSERT_TRUE(writeSource(d, SourceHeader{"ROM.BIN", "INSTR.SET"}, source, firstData));
  std::string text(source.bytes, source.length);
  EXPECT_NE(std::string::npos, text.find("        JNZ     LB005                   ; 0003  96 05\r\n"
                                         "LB005   NOP                             ; 0005  00\r\n"))
      << text;
}

// With --extended: ORG over every gap and every run of 16 or more FF bytes that is
// data and carries no label; the last byte is always written. Given as the ORG lines
// and the locations of the other lines, in source order.
TEST_F(DisassemblyTest, ExtendedSourcesLeaveGapsAndRunsOfFFToORG) {
  loadSmallSet();
  auto image = [](std::vector<std::pair<int, int>> runs) {  // (byte, count) after each other
    std::vector<int> bytes;
    for (auto [byte, count] : runs)
      bytes.insert(bytes.end(), static_cast<std::size_t>(count), byte);
    return bytes;
  };
  struct Case {
    std::vector<int> bytes;
    const char* expected;
  } cases[] = {
      // RET, then 39 FF: the run up to the last byte goes, the last byte stays.
      {image({{0x83, 1}, {0xFF, 39}}), "0000 ORG0027h 0027"},
      // Fifteen FF are written as data; sixteen are not.
      {image({{0x83, 1}, {0xFF, 15}, {0x83, 1}}), "0000 0001 0010"},
      {image({{0xFF, 16}, {0x83, 1}}), "ORG0010h 0010"},
      // A JMP into the FF: the target keeps its label and its byte, and splits the run.
      {image({{0x04, 1}, {0x20, 1}, {0xFF, 60}, {0x83, 1}}), "0000 ORG0020h 0020 ORG003Eh 003E"},
      // Locations the image leaves out.
      {image({{0x83, 1}, {-1, 3}, {0x01, 2}, {-1, 1}, {0x83, 1}}),
       "0000 ORG0004h 0004 ORG0007h 0007"},
      // FF that traced code reaches stays: a MOV A,#FF and the bytes a JNZ jumps over.
      {image({{0x23, 1}, {0xFF, 1}, {0x83, 1}}), "0000 0002"},
  };
  for (const Case& c : cases) {
    Disassembly& d = disassembled(c.bytes, false, {}, true);
    static SourceText source;
    int firstData;
    ASSERT_TRUE(writeSource(d, SourceHeader{"ROM.BIN", "INSTR.SET"}, source, firstData));
    std::string text(source.bytes, source.length), shown;
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos;
         at = end + 2) {
      std::string line = text.substr(at, end - at);
      if (line.empty() || line[0] == ';' || line.find("RADIX") != std::string::npos) continue;
      std::size_t org = line.find("ORG     ");
      std::string word = org != std::string::npos ? "ORG" + line.substr(org + 8)
                                                  : line.substr(line.find("; ") + 2, 4);
      shown += (shown.empty() ? "" : " ") + word;
    }
    EXPECT_EQ(c.expected, shown) << "case " << (&c - cases) << "\n" << text;
  }
}

// With --extended a SEL MB before a JMP or CALL on its traced path sends it to that
// bank; without the option, and without a SEL, it stays in its own 2K half.
TEST_F(DisassemblyTest, ExtendedTracingFollowsTheSelectedBank) {
  loadInstructionLines(
      {"SEL MB0 E5 1", "SEL MB1 F5 1", "RET 83", "JMP $ 04 2", "CALL $ 14 2", "DB DATA"});
  std::vector<int> bytes(0x802, 0x00);
  // SEL MB1, CALL 000, SEL MB0, CALL 000, RET; at 800 RET.
  std::vector<int> code = {0xF5, 0x14, 0x00, 0xE5, 0x14, 0x00, 0x83};
  std::copy(code.begin(), code.end(), bytes.begin());
  bytes[0x800] = 0x83;
  Disassembly& d = disassembled(bytes, false, {}, true);
  EXPECT_EQ(0x800, decodeAt(d, 1).target);
  EXPECT_EQ(0x000, decodeAt(d, 4).target);
  EXPECT_TRUE(d.reached[0x800]);
  EXPECT_TRUE(d.labelled[0x800]);
  Disassembly& legacy = disassembled(bytes, false, {}, false);
  EXPECT_EQ(0x000, decodeAt(legacy, 1).target);
  EXPECT_FALSE(legacy.reached[0x800]);
}

// The extended source as written: RADIX 16 after the header, ORG with the suffix h
// over a gap, and a target the image does not hold as its address.
TEST_F(DisassemblyTest, TheExtendedSourceStatesItsRadixAndAddresses) {
  loadSmallSet();
  // JMP 2C2 (nothing there), RET; a gap; at 0B10 a JNZ to itself.
  std::vector<int> bytes(0xB12, -1);
  bytes[0] = 0x44;
  bytes[1] = 0xC2;
  bytes[2] = 0x83;
  bytes[0xB10] = 0x96;
  bytes[0xB11] = 0x10;
  Disassembly& d = disassembled(bytes, false, {0xB10}, true);
  static SourceText source;
  int firstData;
  ASSERT_TRUE(writeSource(d, SourceHeader{"ROM.HEX", "INSTR.SET"}, source, firstData));
  std::string text(source.bytes, source.length);
  EXPECT_NE(std::string::npos,
            text.find("\r\n\r\n        RADIX   16                      ; bytes are two hex digits, "
                      "addresses end in h\r\n\r\n"
                      "        JMP     02C2h                   ; 0000  44 C2\r\n"
                      "        DB      83                      ; 0002  .\r\n"
                      "        ORG     0B10h\r\n"
                      "LB10    JNZ     LB10                    ; 0B10  96 10\r\n"))
      << text;
  EXPECT_NE(std::string::npos, text.find("; Rebuild: tavir --extended NAME -b"));
}

}  // namespace
