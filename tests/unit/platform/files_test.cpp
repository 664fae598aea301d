// The file layer as every host gives it.
#include "tests/unit/platform/files_fixture.h"

namespace {

// Each case goes through readLines at its usual capacity of 255, which also checks that one more
// read after the end gives length 0 and the end again. A line end closes a line instead of opening
// a new one, so "a\n" is one line, "a\r\nb" is two and an empty file has none.
TEST_F(PlatformFiles, SplitsLinesAtEveryKindOfLineEnd) {
  // With this in front, the CR of "\r\ny" lies at offset 65535 and its LF at 65536, the first byte
  // of the next fill. The read has to remember the CR across the refill, or the LF would count as
  // an empty line of its own.
  const std::string edge(65535, 'x');  // fills the read buffer but its last byte
  // What is left of `edge` at capacity 255. The other 65280 characters are dropped and do not come
  // back as a second line.
  const std::string cutEdge(255, 'x');
  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"LF", "a\nb\n", {"a", "b"}},
      {"CR", "a\rb\r", {"a", "b"}},
      {"CR LF, last line unended", "a\r\nb", {"a", "b"}},
      {"LF then CR is two line ends", "a\n\rb", {"a", "", "b"}},
      {"CR CR LF", "a\r\r\n", {"a", ""}},
      {"empty file", "", {}},
      {"one empty line", "\n", {""}},
      {"one line", "a\n", {"a"}},
      {"Ctrl-Z inside a line ends the file",
       "a\r\nb\x1a"
       "c\r\nd",
       {"a", "b"}},
      {"Ctrl-Z at a line start", "a\r\n\x1a\r\nb", {"a"}},
      {"NUL and high bytes are ordinary",
       std::string("x\0y\xff\x80\r\n", 7),
       {std::string("x\0y\xff\x80", 5)}},
      {"long line cut to 255", std::string(300, 'L') + "\r\nnext", {std::string(255, 'L'), "next"}},
      {"line longer than the buffer",
       std::string(200000, 'q') + "\nz",
       {std::string(255, 'q'), "z"}},
      {"CR LF split across the buffer", edge + "\r\ny", {cutEdge, "y"}},
      {"CR alone at the buffer's end", edge + "\ry", {cutEdge, "y"}},
      {"CR LF split, then the end", edge + "\r\n", {cutEdge}},
      {"Ctrl-Z in the second buffer",
       edge + "x\x1a"
              "z",
       {cutEdge}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Opening the stream for writing truncates the file, so nothing of the previous, perhaps
    // longer, case is left behind.
    writeFile("in.txt", c.bytes);
    EXPECT_EQ(readLines("in.txt"), c.lines);
  }
}

// The search for the lines that hold a word gives the lines that reading every line
// and looking in each for the word gives, whatever the word's case, wherever the line
// lies against the read buffer's end, and however long it is; the reading then gives
// every line from the start again, whether the file fitted the buffer (and is not read
// twice) or not.
TEST_F(PlatformFiles, FindingTheLinesThatHoldAWordGivesWhatReadingEveryLineGives) {
  auto holds = [](std::string line) {
    for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return line.find("INCLUDE") != std::string::npos;
  };
  std::string filler;
  for (int i = 0; filler.size() < 70000; ++i)
    filler += i % 7 == 0 ? "  OUTL BUS,A ; u and U, but not the word\r\n" : "  NOP ; a comment\r\n";
  const std::string cases[] = {
      "  INCLUDE A.INC\r\n include b.inc ; x\r\n\tInClUdE c\n no\rINCLUD E\r\n",
      "INCLUDE at the end without a line end",
      std::string(300, 'x') + " INCLUDE past the kept characters\r\n" + std::string(250, 'y') +
          "INCLUDE within them\r\n",
      filler + "INCLUDE after the first buffer\r\n" + filler,
      std::string(65530, 'f') + "\r\nINCLUDE across the buffer's end\r\nINCLUDE next\r\n",
      std::string(65533, 'f') + "INCLUDE\r\n",
      "INCLUDE before a Ctrl-Z\r\n\x1aINCLUDE after it\r\n",
      std::string(200000, 'q') + "INCLUDE in a line longer than the buffer\nINCLUDE z",
  };
  for (std::size_t shift = 0; shift < 40; ++shift) {
    for (const std::string& bytes : cases) {
      std::string shifted = std::string(shift, ' ') + bytes;
      writeFile("in.txt", shifted);
      TextInputFile file{};
      ASSERT_EQ(openTextInput(file, "in.txt"), 0);
      Lines expected, all;
      char line[255];
      std::size_t length = 0;
      bool atEnd = false;
      for (;;) {
        ASSERT_EQ(readTextLinePlainly(file, line, sizeof line, length, atEnd), 0);
        if (atEnd) break;
        all.emplace_back(line, length);
        if (holds(all.back())) expected.push_back(all.back());
      }
      ASSERT_EQ(rewindTextInput(file), 0);
      Lines found;
      auto take = [](std::string_view taken, void* context) {
        static_cast<Lines*>(context)->emplace_back(taken);
      };
      ASSERT_EQ(findLinesHolding(file, "INCLUDE", 255, take, &found), 0);
      ASSERT_TRUE(found == expected) << "case " << &bytes - cases << ", shift " << shift;
      Lines again;
      for (;;) {
        ASSERT_EQ(readTextLine(file, line, sizeof line, length, atEnd), 0);
        if (atEnd) break;
        again.emplace_back(line, length);
      }
      ASSERT_TRUE(again == all) << "case " << &bytes - cases << ", shift " << shift;
      EXPECT_EQ(closeTextInput(file), 0);
    }
  }
}

// The copy of many lines at a time, with the lines it leaves to the caller read and
// written one by one, gives what reading and writing every line gives.
TEST_F(PlatformFiles, CopyingLinesGivesWhatReadingAndWritingThemGives) {
  const std::string edge(65535, 'x');
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"CR LF lines, some with the stop byte", "ab\r\nc^d\r\n\r\n^\r\nlast\r\n"},
      {"other line ends", "a\nb\rc\r\n\n\rd"},
      {"a line at the capacity and one past it",
       std::string(255, 'k') + "\r\n" + std::string(256, 'm') + "\r\nz\r\n"},
      {"Ctrl-Z inside a line",
       "a\r\nb\x1a"
       "c\r\nd\r\n"},
      {"CR LF split across the buffer", edge + "\r\ny\r\n"},
      {"lines of every length up to 300, the ends falling anywhere in a block",
       [] {
         const char* ends[] = {"\r\n", "\r\n", "\r\n", "\n", "\r", "^\r\n"};
         std::string text;
         for (int i = 0; i < 1800; ++i) text += std::string(i % 301, 'a' + i % 26) + ends[i % 6];
         return text;
       }()},
      {"many short lines over several buffers",
       [] {
         std::string text;
         for (int i = 0; i < 30000; ++i) {
           if (i % 97 == 0) text += '^';
           text += std::to_string(i);
           text += "\r\n";
         }
         return text;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("in.txt", c.bytes);
    std::string expected;
    TextInputFile in{};
    ASSERT_EQ(openTextInput(in, "in.txt"), 0);
    char line[255];
    for (;;) {
      bool atEnd = false;
      std::size_t length = 99;
      ASSERT_EQ(readTextLinePlainly(in, line, sizeof line, length, atEnd), 0);
      if (atEnd) break;
      expected += std::string(line, length) + "\r\n";
    }
    EXPECT_EQ(closeTextInput(in), 0);
    TextOutputFile out{};
    ASSERT_EQ(openTextInput(in, "in.txt"), 0);
    ASSERT_EQ(createTextOutput(out, "out.txt"), 0);
    std::size_t linesCopied = 0, linesRead = 0;
    for (;;) {
      std::size_t copied = 99;
      ASSERT_EQ(copyTextLines(in, out, sizeof line, '^', copied), 0);
      linesCopied += copied;
      std::size_t length = 99;
      bool atEnd = false;
      ASSERT_EQ(readTextLine(in, line, sizeof line, length, atEnd), 0);
      if (atEnd) break;
      ++linesRead;
      ASSERT_EQ(writeTextLine(out, std::string_view(line, length)), 0);
    }
    EXPECT_EQ(closeTextInput(in), 0);
    EXPECT_EQ(closeTextOutput(out), 0);
    EXPECT_TRUE(readFile("out.txt") == expected);  // a difference would print megabytes
    // The lines copied are counted as the lines read one by one would be.
    EXPECT_EQ(static_cast<std::size_t>(std::count(expected.begin(), expected.end(), '\n')),
              linesCopied + linesRead);
  }
}

// The lines of `bytes` as they should read, found the plain way: a line ends at CR LF,
// CR or LF, a Ctrl-Z ends the file, and only the first `capacity` characters are kept.
Lines expectedLines(const std::string& bytes, std::size_t capacity) {
  // Without a Ctrl-Z, find gives npos and substr then takes the whole text.
  std::string text = bytes.substr(0, bytes.find('\x1a'));
  Lines lines;
  std::size_t start = 0;
  // Testing the start and not the last line end is what keeps a final CR LF from adding an empty
  // line, and gives no lines for an empty text.
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    // Only the kept part is shortened. The next start is counted from `end`, so the cut characters
    // are skipped.
    lines.push_back(text.substr(start, std::min(end - start, capacity)));
    // For "a\n\rb" the pair at 1 is LF CR, not CR LF, so the next line starts at 2 and is empty,
    // and "b" starts at 3. At the end of the text, compare sees an empty string, which is allowed,
    // and the start moves past the size and ends the loop.
    start = text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
  }
  return lines;
}

// Every line of the file through the read the assembler's loops make, which takes the
// usual line first, with every `mixEvery`th line (when not 0) read by the general
// read alone instead.
Lines readLinesUnlessAtEnd(const std::string& name, std::size_t capacity, int mixEvery) {
  Lines lines;
  TextInputFile file{};
  EXPECT_EQ(openTextInput(file, name), 0);
  std::vector<char> line(capacity + 1);
  for (int i = 1; lines.size() < 100000; ++i) {
    std::size_t length = 99;
    bool atEnd = false;
    if (mixEvery != 0 && i % mixEvery == 0) {
      EXPECT_EQ(readTextLinePlainly(file, line.data(), capacity, length, atEnd), 0);
    } else {
      EXPECT_EQ(readTextLine(file, line.data(), capacity, length, atEnd), 0);
    }
    if (atEnd) break;
    lines.emplace_back(line.data(), length);
  }
  EXPECT_EQ(closeTextInput(file), 0);
  return lines;
}

// A line whose end falls on, just before or just after the read buffer's end, however
// it ends and whatever its length: the short read inside the buffer hands over to the
// general one there.
TEST_F(PlatformFiles, ReadsLinesEndingAroundTheBuffersEnd) {
  // Nothing, one below and exactly sixteen bytes, nearly two sixteens, and the full capacity used
  // below.
  const std::size_t lengths[] = {0, 15, 16, 30, 255};
  // The Ctrl-Z ends the file in place of the line, so the text after it must not show up in the
  // result.
  const char* ends[] = {"\r\n", "\r", "\n", "\x1a"};
  // 0 takes the usual read for every line, 1 the general read for every line, and 2 alternates.
  // The alternation shows that the two leave the file's position where the other can go on.
  const int mixes[] = {0, 1, 2};
  for (int shift = -20; shift <= 20; ++shift) {
    for (std::size_t length : lengths) {
      for (const char* end : ends) {
        // Lines of 100 characters up to the one whose end's first byte lies at
        // 64 KB + shift; the first of them takes up the odd bytes.
        std::size_t filler = static_cast<std::size_t>(65536 + shift) - length;
        std::size_t fullLines = (filler - 2) / 102 - 1;
        std::string bytes(filler - 102 * fullLines - 2, 'f');
        bytes += "\r\n";
        for (std::size_t i = 0; i < fullLines; ++i)
          bytes += std::string(100, 'a' + i % 26) + "\r\n";
        // The run of L starts at offset `filler`, which puts the first byte of `end` at 65536 +
        // shift. The line after it shows whether the read went on at the right byte, and "last"
        // has no line end of its own.
        bytes += std::string(length, 'L') + end + "after\r\nlast";
        writeFile("in.txt", bytes);
        // Worked out once from the bytes themselves, since the mix of reads must not change the
        // lines.
        Lines expected = expectedLines(bytes, 255);
        for (int mix : mixes) {
          // Compared as a whole: a difference would print thousands of lines.
          ASSERT_TRUE(readLinesUnlessAtEnd("in.txt", 255, mix) == expected)
              << "shift " << shift << ", length " << length << ", end " << int(end[0]) << ", mix "
              << mix;
        }
      }
    }
  }
}

// Lines near the capacity, which the short read takes sixteen bytes at a time, and
// the other cases the short read must leave to the general one.
TEST_F(PlatformFiles, ReadsLinesAroundTheCapacityAndTheirOddCases) {
  // The letter changes with the length, so a line taken from the wrong place differs in its text
  // as well as in its size. The same text serves capacities just below, at and just above sixteen.
  const std::string upTo40 = [] {
    std::string text;
    for (std::size_t n = 0; n <= 40; ++n) text += std::string(n, 'a' + n % 26) + "\n";
    return text;
  }();
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t capacity;
  } cases[] = {
      {"lengths 236 to 258",
       [] {
         std::string text;
         // 255 is fifteen blocks of sixteen and 15 bytes over. These lengths run from inside the
         // last whole block through that remainder to three lines that are cut, those of 256, 257
         // and 258.
         for (std::size_t n = 236; n <= 258; ++n) text += std::string(n, 'a' + n % 26) + "\r\n";
         return text;
       }(),
       255},
      {"lengths 0 to 40 at capacity 15", upTo40, 15},
      {"lengths 0 to 40 at capacity 16", upTo40, 16},
      {"lengths 0 to 40 at capacity 17", upTo40, 17},
      {"capacity 0", "abc\r\n\r\nxyz 0123456789 0123456789\r\n", 0},
      {"Ctrl-Z after sixteen bytes",
       std::string(20, 'z') + "\r\n" + std::string(17, 'q') + "\x1a" + "gone\r\n", 255},
      {"Ctrl-Z at a line's start",
       "first line, a long one\r\n\x1a"
       "gone\r\n",
       255},
      {"NUL, tab, 0x0A | 0x10 and high bytes are ordinary",
       std::string("\0\t\x1b\x1d\x0b\xff\x8a\x9a\xaa\x8d\x0a", 11) + std::string(40, '\x9a') +
           "\r\n",
       255},
      {"CR LF pairs and lone ends in a row", "a\r\n\r\n\n\r\r\n\n\rb\r\n\r", 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("in.txt", c.bytes);
    // At capacity 0, a text of three lines is still three lines, each empty. The row of mixed ends
    // gives nine: "a", six empty ones, "b" and one more empty one for the final CR.
    Lines expected = expectedLines(c.bytes, c.capacity);
    EXPECT_EQ(readLinesUnlessAtEnd("in.txt", c.capacity, 0), expected);
    // The usual read takes two lines and the general one the third, so each must hand over cleanly
    // to the other. The next check uses the general read alone.
    EXPECT_EQ(readLinesUnlessAtEnd("in.txt", c.capacity, 3), expected);
    EXPECT_EQ(readLinesUnlessAtEnd("in.txt", c.capacity, 1), expected);
  }
}

// Lines handed over in blocks give the bytes of the same lines written one by one,
// wherever the blocks and the buffer's end fall.
TEST_F(PlatformFiles, WritingLinesInBlocksGivesWhatWritingThemOneByOneGives) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    // How many lines are gathered before they are handed over; the last block may hold fewer.
    std::size_t linesPerBlock;
  } cases[] = {
      {"no lines", {}, 1},
      {"empty lines", {"", "", ""}, 2},
      {"short lines, one block", {"   1 C5", "   2 ^1", "Label: A  Position:-999"}, 3},
      {"lines over several buffers, blocks ending anywhere",
       [] {
         std::vector<std::string> lines;
         // Lengths run from 0 to 12, and 301 is not a multiple of 13, so the blocks differ in
         // size. The lines come to about 160,000 bytes with their ends, well over two times 64 KB.
         for (int i = 0; i < 20000; ++i) lines.push_back(std::string(i % 13, 'a' + i % 26));
         return lines;
       }(),
       301},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextOutputFile one{}, blocks{};
    ASSERT_EQ(createTextOutput(one, "one.txt"), 0);
    ASSERT_EQ(createTextOutput(blocks, "blocks.txt"), 0);
    ASSERT_EQ(writeText(blocks, "x"), 0);  // the blocks start off the buffer's grid
    ASSERT_EQ(writeText(one, "x"), 0);
    std::string block;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      ASSERT_EQ(writeTextLine(one, c.lines[i]), 0);
      // The caller puts in the line ends of a block, while writeTextLine adds its own.
      block += c.lines[i] + "\r\n";
      // The second condition sends off what is left over: 20000 lines make 66 blocks of 301 and a
      // last one of 134. Without it those lines would be missing from the file.
      if ((i + 1) % c.linesPerBlock == 0 || i + 1 == c.lines.size()) {
        ASSERT_EQ(writeTextLines(blocks, block), 0);
        block.clear();
      }
    }
    EXPECT_EQ(closeTextOutput(one), 0);
    EXPECT_EQ(closeTextOutput(blocks), 0);
    EXPECT_TRUE(readFile("blocks.txt") ==
                readFile("one.txt"));  // a difference would print megabytes
  }
  // A handle that was not opened has slot 0, and writing to it gives the bad handle code.
  TextOutputFile closed{};
  EXPECT_EQ(writeTextLines(closed, "a\r\n"), 6);
}

// A line put after its blanks gives the bytes of the whole line written at once,
// wherever the buffer's end falls and however many blanks it has.
TEST_F(PlatformFiles, WritingALineAfterBlanksGivesWhatWritingItWholeGives) {
  struct Case {
    const char* what;
    std::size_t blanks;
    std::vector<std::string> texts;
  } cases[] = {
      {"no blanks, empty and short texts", 0, {"", "a", std::string(15, 'b')}},
      {"a listing's comment lines", 24, {"", "; a comment", std::string(255, 'c')}},
      {"the longest run put in one go, and one more", 32, {"x", std::string(17, 'd')}},
      {"more blanks than one run", 33, {"y", std::string(40, 'e')}},
      {"lines over several buffers", 24,
       [] {
         std::vector<std::string> texts;
         // Lengths from 0 to 36, each after 24 blanks and before a CR LF: about 396,000 bytes, so
         // the end of a 64 KB buffer is met several times, in blanks, text and line ends alike.
         for (int i = 0; i < 9000; ++i) texts.push_back(std::string(i % 37, 'a' + i % 26));
         return texts;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextOutputFile whole{}, after{};
    ASSERT_EQ(createTextOutput(whole, "whole.txt"), 0);
    ASSERT_EQ(createTextOutput(after, "after.txt"), 0);
    for (const std::string& text : c.texts) {
      // The reference joins blanks and text first and writes them as one line, so the two files
      // may differ only through the separate treatment of the blanks.
      ASSERT_EQ(writeTextLine(whole, std::string(c.blanks, ' ') + text), 0);
      ASSERT_EQ(writeTextLineAfterBlanks(after, c.blanks, text), 0);
    }
    EXPECT_EQ(closeTextOutput(whole), 0);
    EXPECT_EQ(closeTextOutput(after), 0);
    EXPECT_TRUE(readFile("after.txt") ==
                readFile("whole.txt"));  // a difference would print megabytes
  }
  TextOutputFile closed{};
  EXPECT_EQ(writeTextLineAfterBlanks(closed, 24, "a"), 6);
}

// What lies past the capacity is lost and does not start the next line: "abcdef" at capacity 3
// gives "abc" and then "xy". At capacity 0 the lines are still counted, each one empty.
TEST_F(PlatformFiles, KeepsTheFirstCapacityCharacters) {
  writeFile("in.txt", "abcdef\r\nxy\r\n");
  EXPECT_EQ(readLines("in.txt", 3), (Lines{"abc", "xy"}));
  EXPECT_EQ(readLines("in.txt", 0), (Lines{"", ""}));
}

TEST_F(PlatformFiles, WritesTextWithCrLfLineEnds) {
  TextOutputFile file{};
  ASSERT_EQ(createTextOutput(file, "out.txt"), 0);
  EXPECT_EQ(writeText(file, "AB"), 0);
  EXPECT_EQ(writeLineEnd(file), 0);
  // An empty text is a valid write that adds no bytes.
  EXPECT_EQ(writeText(file, ""), 0);
  EXPECT_EQ(writeText(file, "C"), 0);
  EXPECT_EQ(closeTextOutput(file), 0);
  // Closing sets the slot back to 0, so the variable no longer names an open file.
  EXPECT_EQ(file.slot, 0);
  // Closing adds no line end of its own: the "C" stays the last byte.
  EXPECT_EQ(readFile("out.txt"), "AB\r\nC");
}

TEST_F(PlatformFiles, WritesOutputLargerThanItsBuffer) {
  std::string expected;
  TextOutputFile file{};
  ASSERT_EQ(createTextOutput(file, "big.txt"), 0);
  for (int i = 0; i < 20000; ++i) {
    // Numbers of different lengths move the buffer's end to different places in a text or its line
    // end. The largest, 19999 * 7919 = 158,372,081, still fits an int.
    std::string text = std::to_string(i * 7919);
    ASSERT_EQ(writeText(file, text), 0);
    ASSERT_EQ(writeLineEnd(file), 0);
    expected += text + "\r\n";
  }
  // Bytes of the earlier lines can still be waiting when this comes, and they must reach the file
  // before it.
  std::string block(150000, 'b');  // one write bigger than the buffer
  ASSERT_EQ(writeText(file, block), 0);
  expected += block;
  ASSERT_EQ(closeTextOutput(file), 0);
  EXPECT_EQ(readFile("big.txt"), expected);
}

TEST_F(PlatformFiles, FlushReachesTheFileAtOnce) {
  TextOutputFile file{};
  ASSERT_EQ(createTextOutput(file, "out.txt"), 0);
  ASSERT_EQ(writeText(file, "X"), 0);
  // Read through a separate stream, the file shows only what has left the buffer, and the "X" has
  // not.
  EXPECT_EQ(readFile("out.txt"), "");
  ASSERT_EQ(flushTextOutput(file), 0);
  EXPECT_EQ(readFile("out.txt"), "X");
  ASSERT_EQ(writeLineEnd(file), 0);
  ASSERT_EQ(flushTextOutput(file), 0);
  EXPECT_EQ(readFile("out.txt"), "X\r\n");
  ASSERT_EQ(writeText(file, "Y"), 0);
  // A flush empties the buffer once and does not switch buffering off: the "Y" waits until the
  // close.
  EXPECT_EQ(readFile("out.txt"), "X\r\n");
  EXPECT_EQ(closeTextOutput(file), 0);
  EXPECT_EQ(readFile("out.txt"), "X\r\nY");
}

// Two open outputs that are one file, however it is named, leave what unbuffered
// writes would: the first one's bytes reach the file before the second create empties
// it, and from then on each write lands at once at its own handle's position (the gap
// a handle leaves past the end reads as NULs). An output of another file keeps its
// buffer.
TEST_F(PlatformFiles, OutputsThatAreOneFileWriteThroughEachAtItsOwnPosition) {
  fs::create_directory("Sub");
  struct Names {
    const char* first;
    const char* second;
    const char* onDisk;
  };
  const Names cases[] = {
      {"x.lst", "x.lst", "x.lst"},
      {"x.lst", "X.LST", "x.lst"},
      {"Sub\\x.lst", ".\\sub\\..\\Sub\\X.lst", "Sub/x.lst"},
      {"Sub/x.lst", "SUB\\x.LST", "Sub/x.lst"},
  };
  for (const Names& names : cases) {
    SCOPED_TRACE(std::string(names.first) + " and " + names.second);
    TextOutputFile first{}, second{}, other{};
    ASSERT_EQ(createTextOutput(first, names.first), 0);
    ASSERT_EQ(writeTextLine(first, "two reports"), 0);
    ASSERT_EQ(createTextOutput(other, "other.txt"), 0);
    ASSERT_EQ(writeText(other, "kept"), 0);
    EXPECT_FALSE(sharesFile(names.first));
    EXPECT_EQ(readFile(names.onDisk), "");

    ASSERT_EQ(createTextOutput(second, names.second), 0);
    EXPECT_TRUE(sharesFile(names.first));
    EXPECT_TRUE(sharesFile(names.second));
    EXPECT_TRUE(outputsShareFile(names.first, names.second));
    EXPECT_FALSE(sharesFile("other.txt"));
    EXPECT_EQ(readFile(names.onDisk), "");  // emptied after the first one's 13 bytes
    ASSERT_EQ(writeTextLine(second, "label"), 0);
    EXPECT_EQ(readFile(names.onDisk), "label\r\n");
    ASSERT_EQ(writeText(first, "Z"), 0);
    ASSERT_EQ(writeLineEnd(second), 0);
    EXPECT_EQ(readFile(names.onDisk), "label\r\n\r\n" + std::string(4, '\0') + "Z");
    EXPECT_EQ(readFile("other.txt"), "");

    EXPECT_EQ(closeTextOutput(first), 0);
    EXPECT_EQ(closeTextOutput(second), 0);
    EXPECT_EQ(closeTextOutput(other), 0);
    EXPECT_EQ(readFile(names.onDisk), "label\r\n\r\n" + std::string(4, '\0') + "Z");
    EXPECT_EQ(readFile("other.txt"), "kept");
    fs::remove(names.onDisk);
    fs::remove("other.txt");
  }
}

// The binary image empties a text output of its name in the same way.
TEST_F(PlatformFiles, ABinaryOutputOverAnOpenTextOutputWritesThroughToo) {
  TextOutputFile text{};
  BinaryOutputFile image{};
  ASSERT_EQ(createTextOutput(text, "p.err"), 0);
  ASSERT_EQ(writeText(text, "abc"), 0);
  ASSERT_EQ(createBinaryOutput(image, "P.ERR"), 0);
  EXPECT_TRUE(sharesFile("P.ERR"));
  const uint8_t bytes[] = {'1', '2'};
  std::size_t written = 0;
  ASSERT_EQ(writeBinaryBlock(image, bytes, 2, written), 0);
  ASSERT_EQ(writeText(text, "d"), 0);
  EXPECT_EQ(readFile("p.err"), std::string("12\0d", 4));
  EXPECT_EQ(closeBinaryOutput(image), 0);
  EXPECT_EQ(closeTextOutput(text), 0);
  EXPECT_EQ(readFile("p.err"), std::string("12\0d", 4));
}

TEST_F(PlatformFiles, WritesBinaryBlocks) {
  std::vector<uint8_t> bytes(300);
  // The value wraps after 255, so all 256 byte values occur. CR, LF and Ctrl-Z among them must
  // arrive unchanged, since a binary output has no line ends.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  BinaryOutputFile file{};
  ASSERT_EQ(createBinaryOutput(file, "OUT.BIN"), 0);
  std::size_t written = 0;
  EXPECT_EQ(writeBinaryBlock(file, bytes.data(), bytes.size(), written), 0);
  EXPECT_EQ(written, bytes.size());
  EXPECT_EQ(closeBinaryOutput(file), 0);
  EXPECT_EQ(readFile("OUT.BIN"), std::string(bytes.begin(), bytes.end()));
}

TEST_F(PlatformFiles, CreatingReplacesTheEntryThatMatchesIgnoringCase) {
  writeFile("prog.obj", "old contents");
  TextOutputFile file{};
  ASSERT_EQ(createTextOutput(file, "PROG.OBJ"), 0);
  ASSERT_EQ(writeText(file, "new"), 0);
  ASSERT_EQ(closeTextOutput(file), 0);
  // The existing entry is reused and keeps its lower case name; a second file "PROG.OBJ" beside it
  // would show up here.
  EXPECT_EQ(entries(), (Lines{"prog.obj"}));
  EXPECT_EQ(readFile("prog.obj"), "new");

  ASSERT_EQ(createAndClose("NEW.LAB"), 0);  // a new file takes the name as given
  // The list is sorted by byte, which puts capitals before small letters.
  EXPECT_EQ(entries(), (Lines{"NEW.LAB", "prog.obj"}));
}

TEST_F(PlatformFiles, DeletesAndRenamesByCaseInsensitiveName) {
  fs::create_directory("Sub");
  writeFile("Sub/prog.tmp", "listing");
  writeFile("prog.err", "");
  EXPECT_EQ(removeFile("PROG.ERR"), 0);
  EXPECT_EQ(renameFile("SUB\\PROG.TMP", "sub\\PROG.WRK"), 0);
  EXPECT_EQ(entries(), (Lines{"Sub"}));
  EXPECT_EQ(readFile("Sub/PROG.WRK"), "listing");
}

TEST_F(PlatformFiles, RenameNeverReplacesAnotherFile) {
  writeFile("a.tmp", "a");
  writeFile("b.wrk", "b");
  // The target is found as "b.wrk" although the case differs, and the rename is refused with code
  // 5 before either file changes.
  EXPECT_EQ(renameFile("A.TMP", "B.WRK"), 5);
  EXPECT_EQ(readFile("a.tmp"), "a");
  EXPECT_EQ(readFile("b.wrk"), "b");
}

TEST_F(PlatformFiles, DirectorySearchTakesWildcardsAndFindsFolders) {
  writeFile("sample.asm", "");
  fs::create_directory("Include");
  writeFile("Include/defs.inc", "");
  // A "?" stands for one character that must be there: "SAMPLE.AS?" matches, "SAMPLE.ASM?" does
  // not. A name without its extension is no match, and folders count as entries like files.
  struct Case {
    const char* pattern;
    bool found;
  } cases[] = {
      {"SAMPLE.ASM", true},   {"*.ASM", true},          {"S?MPLE.ASM", true}, {"*", true},
      {"SAMPLE.*", true},     {"*MPL*", true},          {"SAMPLE.AS?", true}, {"INCLUDE", true},
      {"INC*", true},         {"include\\*.INC", true}, {"*.OBJ", false},     {"?.ASM", false},
      {"SAMPLE.ASM?", false}, {"SAMPLE", false},        {"", false},          {"MISSING\\*", false},
      {"*\\DEFS.INC", false},  // wildcards count in the last component only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(directoryEntryExists(c.pattern), c.found);
  }
}

TEST_F(PlatformFiles, OtherOperationsTakeWildcardsLiterally) {
  writeFile("sample.asm", "kept");
  TextInputFile input{};
  EXPECT_EQ(openTextInput(input, "*.ASM"), 2);
  EXPECT_EQ(removeFile("S*"), 2);
  EXPECT_EQ(renameFile("SAMPLE.?SM", "X"), 2);
  EXPECT_EQ(readFile("sample.asm"), "kept");
}

TEST_F(PlatformFiles, GivesDosResultCodes) {
  writeFile("sample.asm", "");
  fs::create_directory("Folder");
  TextInputFile input{};
  TextOutputFile output{};
  BinaryOutputFile binary{};
  struct Case {
    const char* what;
    std::function<int()> operation;
    int code;
  } cases[] = {
      {"open a missing file", [&] { return openTextInput(input, "MISSING.ASM"); }, 2},
      {"open an empty name", [&] { return openTextInput(input, ""); }, 2},
      {"open in a missing folder", [&] { return openTextInput(input, "NOWHERE\\X.ASM"); }, 3},
      {"open below a file", [&] { return openTextInput(input, "SAMPLE.ASM\\X"); }, 3},
      {"open a folder", [&] { return openTextInput(input, "FOLDER"); }, 5},
      {"create a folder", [&] { return createTextOutput(output, "folder"); }, 5},
      {"create in a missing folder", [&] { return createTextOutput(output, "NOWHERE\\X"); }, 3},
      {"create binary in a missing folder", [&] { return createBinaryOutput(binary, "NO\\X"); }, 3},
      {"create an empty name", [&] { return createTextOutput(output, ""); }, 2},
      {"delete a missing file", [] { return removeFile("MISSING"); }, 2},
      {"delete in a missing folder", [] { return removeFile("NOWHERE\\X"); }, 3},
      {"delete a folder", [] { return removeFile("FOLDER"); }, 5},
      {"rename a missing file", [] { return renameFile("MISSING", "OTHER"); }, 2},
      {"rename into a missing folder", [] { return renameFile("SAMPLE.ASM", "NOWHERE\\X"); }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.operation(), c.code);
    EXPECT_EQ(input.slot, 0);
    EXPECT_EQ(output.slot, 0);
  }
}

TEST_F(PlatformFiles, BadHandlesGiveCode6AndClosingNothingIsHarmless) {
  char line[8];
  std::size_t length = 0, written = 0;
  bool atEnd = false;
  uint8_t byte = 0;
  for (int32_t slot : {0, -1, 17, 1000}) {
    SCOPED_TRACE(slot);
    TextInputFile input{slot};
    TextOutputFile output{slot};
    BinaryOutputFile binary{slot};
    EXPECT_EQ(readTextLine(input, line, sizeof line, length, atEnd), 6);
    EXPECT_EQ(readTextLinePlainly(input, line, sizeof line, length, atEnd), 6);
    EXPECT_EQ(writeText(output, "x"), 6);
    EXPECT_EQ(writeLineEnd(output), 6);
    EXPECT_EQ(writeBinaryBlock(binary, &byte, 1, written), 6);
    EXPECT_EQ(closeTextInput(input), 0);
    EXPECT_EQ(closeTextOutput(output), 0);
    EXPECT_EQ(closeBinaryOutput(binary), 0);
  }
  // A handle of one kind does not work as another.
  writeFile("in.txt", "a");
  TextInputFile input{};
  ASSERT_EQ(openTextInput(input, "in.txt"), 0);
  TextOutputFile wrongKind{input.slot};
  EXPECT_EQ(writeText(wrongKind, "x"), 6);
  EXPECT_EQ(closeTextInput(input), 0);
  EXPECT_EQ(readFile("in.txt"), "a");
  // Nor does a closed one, though lines were read from its buffer before.
  writeFile("in.txt", "first line\r\nsecond\r\n" + std::string(40, 't') + "\r\n");
  char longLine[64];
  ASSERT_EQ(openTextInput(input, "in.txt"), 0);
  ASSERT_EQ(readTextLine(input, longLine, sizeof longLine, length, atEnd), 0);
  EXPECT_EQ(closeTextInput(input), 0);
  EXPECT_EQ(readTextLine(input, longLine, sizeof longLine, length, atEnd), 6);
}

TEST_F(PlatformFiles, RunningOutOfHandlesGivesCode4) {
  writeFile("in.txt", "a");
  std::vector<TextInputFile> open;
  int code = 0;
  // The bound ends the loop should the handles not run out, and the check of the code then fails.
  while (code == 0 && open.size() < 100) {
    TextInputFile file{};
    code = openTextInput(file, "in.txt");
    if (code == 0) open.push_back(file);
  }
  EXPECT_EQ(code, 4);
  // Only a lower limit is fixed here, so the number of handles can grow up to what the loop tries.
  EXPECT_GE(open.size(), 8u);
  TextOutputFile output{};
  // Inputs and outputs draw on the same supply: with inputs holding all of it, an output cannot be
  // created either. Once they are closed, it can.
  EXPECT_EQ(createTextOutput(output, "out.txt"), 4);
  for (TextInputFile& file : open) EXPECT_EQ(closeTextInput(file), 0);
  EXPECT_EQ(createAndClose("out.txt"), 0);
}

// A protected file must stay allocated for the whole test program: were its inode
// freed and reused, a later test's file would count as protected.
void holdOpen(const std::string& name) {
  // Being static, the list keeps its streams open until the program ends. Growing it moves the
  // streams without closing them.
  static std::vector<std::ifstream> held;
  held.emplace_back(name, std::ios::binary);
  // A failure here returns from this helper only; the test that called it goes on.
  ASSERT_TRUE(held.back().is_open());
}

TEST_F(PlatformFiles, RefusesToTouchAProtectedInput) {
  writeFile("prog.asm", "source");
  fs::create_hard_link("prog.asm", "alias.asm");
  writeFile("other.txt", "other");
  holdOpen("prog.asm");
  protectInputFile("PROG.ASM");
  protectInputFile("MISSING.ASM");  // nothing to protect: no effect
  struct Case {
    const char* what;
    std::function<int()> operation;
  } cases[] = {
      {"create over it", [] { return createAndClose("PROG.ASM"); }},
      {"create over a hard link to it", [] { return createAndClose("alias.asm"); }},
      {"create binary over it",
       [] {
         BinaryOutputFile file{};
         return createBinaryOutput(file, "prog.asm");
       }},
      {"delete it", [] { return removeFile("prog.asm"); }},
      {"rename it", [] { return renameFile("PROG.ASM", "MOVED.ASM"); }},
      {"rename onto it", [] { return renameFile("OTHER.TXT", "PROG.ASM"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.operation(), 5);
  }
  EXPECT_EQ(readFile("prog.asm"), "source");
  EXPECT_EQ(readFile("other.txt"), "other");
  EXPECT_EQ(createAndClose("MISSING.ASM"), 0);
  EXPECT_EQ(readLines("prog.asm"), Lines{"source"});  // reading stays allowed
}

TEST_F(PlatformFiles, ProtectsAFileOnlyWhileItIsOpenForReading) {
  writeFile("prog.tmp", "listing");
  TextInputFile input{};
  ASSERT_EQ(openTextInput(input, "PROG.TMP"), 0);
  EXPECT_EQ(createAndClose("prog.tmp"), 5);
  EXPECT_EQ(removeFile("PROG.TMP"), 5);
  EXPECT_EQ(renameFile("prog.tmp", "PROG.WRK"), 5);
  EXPECT_EQ(readFile("prog.tmp"), "listing");
  EXPECT_EQ(closeTextInput(input), 0);
  EXPECT_EQ(renameFile("prog.tmp", "PROG.WRK"), 0);
  EXPECT_EQ(removeFile("prog.wrk"), 0);
}

TEST_F(PlatformFiles, NeverWritesAFileOfAProtectedName) {
  protectInputName("INSTR.SET");
  writeFile("instr.set", "table");
  writeFile("other.txt", "other");
  fs::create_directory("Sub");
  EXPECT_EQ(createAndClose("INSTR.SET"), 5);
  EXPECT_EQ(createAndClose("SUB\\Instr.Set"), 5);  // even where none exists yet
  EXPECT_EQ(removeFile("instr.SET"), 5);
  EXPECT_EQ(renameFile("INSTR.SET", "X"), 5);
  EXPECT_EQ(renameFile("OTHER.TXT", "SUB\\INSTR.SET"), 5);
  EXPECT_EQ(entries(), (Lines{"Sub", "instr.set", "other.txt"}));
  EXPECT_EQ(readFile("instr.set"), "table");
}

}  // namespace
