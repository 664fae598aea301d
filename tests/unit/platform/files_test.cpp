// The file layer against real files in a temporary folder, which is also the
// current folder so that relative DOS-style names can be used.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

class PlatformFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = makeTemporaryFolder("tavir-files-");
    ASSERT_FALSE(folder.empty());
    previous = fs::current_path();
    fs::current_path(folder);
  }

  void TearDown() override {
    fs::current_path(previous);
    std::error_code ignored;
    fs::permissions(folder / "locked", fs::perms::owner_all, ignored);
    fs::remove_all(folder, ignored);
  }

  static void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary);
    out << bytes;
  }

  static std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static std::vector<std::string> entries() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("."))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Every line of the file as the assembler reads it.
  static std::vector<std::string> readLines(const std::string& name, std::size_t capacity = 255) {
    std::vector<std::string> lines;
    TextInputFile file{};
    EXPECT_EQ(openTextInput(file, name), 0);
    std::vector<char> line(capacity + 1);
    for (;;) {
      bool atEnd = false;
      EXPECT_EQ(textInputAtEnd(file, atEnd), 0);
      if (atEnd || lines.size() > 10) break;
      std::size_t length = 99;
      EXPECT_EQ(readTextLine(file, line.data(), capacity, length), 0);
      lines.emplace_back(line.data(), length);
    }
    // Reading past the end gives an empty line.
    std::size_t length = 99;
    EXPECT_EQ(readTextLine(file, line.data(), capacity, length), 0);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(closeTextInput(file), 0);
    return lines;
  }

  static int createAndClose(const std::string& name) {
    TextOutputFile file{};
    int code = createTextOutput(file, name);
    if (code == 0) code = closeTextOutput(file);
    return code;
  }

  fs::path folder;
  fs::path previous;
};

using Lines = std::vector<std::string>;

TEST_F(PlatformFiles, SplitsLinesAtEveryKindOfLineEnd) {
  const std::string edge(65535, 'x');  // fills the read buffer but its last byte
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
      {"Ctrl-Z inside a line ends the file", "a\r\nb\x1a" "c\r\nd", {"a", "b"}},
      {"Ctrl-Z at a line start", "a\r\n\x1a\r\nb", {"a"}},
      {"NUL and high bytes are ordinary", std::string("x\0y\xff\x80\r\n", 7),
       {std::string("x\0y\xff\x80", 5)}},
      {"long line cut to 255", std::string(300, 'L') + "\r\nnext", {std::string(255, 'L'), "next"}},
      {"line longer than the buffer", std::string(200000, 'q') + "\nz", {std::string(255, 'q'), "z"}},
      {"CR LF split across the buffer", edge + "\r\ny", {cutEdge, "y"}},
      {"CR alone at the buffer's end", edge + "\ry", {cutEdge, "y"}},
      {"CR LF split, then the end", edge + "\r\n", {cutEdge}},
      {"Ctrl-Z in the second buffer", edge + "x\x1a" "z", {cutEdge}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("in.txt", c.bytes);
    EXPECT_EQ(readLines("in.txt"), c.lines);
  }
}

// The end test and the read in one call, the line written with its CR LF in one
// call, and the copy of many lines at a time with the lines it leaves to the caller
// taken one by one: together they give what the line-by-line calls give.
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
      {"Ctrl-Z inside a line", "a\r\nb\x1a" "c\r\nd\r\n"},
      {"CR LF split across the buffer", edge + "\r\ny\r\n"},
      {"many short lines over several buffers", [] {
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
      ASSERT_EQ(textInputAtEnd(in, atEnd), 0);
      if (atEnd) break;
      std::size_t length = 99;
      ASSERT_EQ(readTextLine(in, line, sizeof line, length), 0);
      expected += std::string(line, length) + "\r\n";
    }
    EXPECT_EQ(closeTextInput(in), 0);
    TextOutputFile out{};
    ASSERT_EQ(openTextInput(in, "in.txt"), 0);
    ASSERT_EQ(createTextOutput(out, "out.txt"), 0);
    for (;;) {
      ASSERT_EQ(copyTextLines(in, out, sizeof line, '^'), 0);
      std::size_t length = 99;
      bool atEnd = false;
      ASSERT_EQ(readTextLineUnlessAtEnd(in, line, sizeof line, length, atEnd), 0);
      if (atEnd) break;
      ASSERT_EQ(writeTextLine(out, std::string_view(line, length)), 0);
    }
    EXPECT_EQ(closeTextInput(in), 0);
    EXPECT_EQ(closeTextOutput(out), 0);
    EXPECT_TRUE(readFile("out.txt") == expected);  // a difference would print megabytes
  }
}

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
  EXPECT_EQ(writeText(file, ""), 0);
  EXPECT_EQ(writeText(file, "C"), 0);
  EXPECT_EQ(closeTextOutput(file), 0);
  EXPECT_EQ(file.slot, 0);
  EXPECT_EQ(readFile("out.txt"), "AB\r\nC");
}

TEST_F(PlatformFiles, WritesOutputLargerThanItsBuffer) {
  std::string expected;
  TextOutputFile file{};
  ASSERT_EQ(createTextOutput(file, "big.txt"), 0);
  for (int i = 0; i < 20000; ++i) {
    std::string text = std::to_string(i * 7919);
    ASSERT_EQ(writeText(file, text), 0);
    ASSERT_EQ(writeLineEnd(file), 0);
    expected += text + "\r\n";
  }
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
  EXPECT_EQ(readFile("out.txt"), "");
  ASSERT_EQ(flushTextOutput(file), 0);
  EXPECT_EQ(readFile("out.txt"), "X");
  ASSERT_EQ(writeLineEnd(file), 0);
  ASSERT_EQ(flushTextOutput(file), 0);
  EXPECT_EQ(readFile("out.txt"), "X\r\n");
  ASSERT_EQ(writeText(file, "Y"), 0);
  EXPECT_EQ(readFile("out.txt"), "X\r\n");
  EXPECT_EQ(closeTextOutput(file), 0);
  EXPECT_EQ(readFile("out.txt"), "X\r\nY");
}

TEST_F(PlatformFiles, WritesBinaryBlocks) {
  std::vector<uint8_t> bytes(300);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  BinaryOutputFile file{};
  ASSERT_EQ(createBinaryOutput(file, "OUT.BIN"), 0);
  std::size_t written = 0;
  EXPECT_EQ(writeBinaryBlock(file, bytes.data(), bytes.size(), written), 0);
  EXPECT_EQ(written, bytes.size());
  EXPECT_EQ(closeBinaryOutput(file), 0);
  EXPECT_EQ(readFile("OUT.BIN"), std::string(bytes.begin(), bytes.end()));
}

TEST_F(PlatformFiles, ResolvesNamesCaseInsensitively) {
  writeFile("sample.asm", "lower");
  writeFile("abc", "lower");
  writeFile("ABC", "upper");
  fs::create_directory("Sub");
  writeFile("Sub/Inc.Asm", "included");
  std::string absolute = (folder / "SUB" / "INC.ASM").string();
  std::replace(absolute.begin(), absolute.end(), '/', '\\');
  struct Case {
    const char* name;
    const char* content;
  } cases[] = {
      {"SAMPLE.ASM", "lower"},
      {"sample.asm", "lower"},
      {"ABC", "upper"},  // an exact match wins
      {"abc", "lower"},
      {"Abc", "upper"},  // else the first match in byte order
      {"sub\\INC.ASM", "included"},
      {"C:SUB\\inc.asm", "included"},
      {"SUB/./inc.asm", "included"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readLines(c.name), Lines{c.content});
  }
  EXPECT_EQ(readLines(absolute), Lines{"included"});
  EXPECT_EQ(readLines("d:" + absolute), Lines{"included"});
}

TEST_F(PlatformFiles, CreatingReplacesTheEntryThatMatchesIgnoringCase) {
  writeFile("prog.obj", "old contents");
  TextOutputFile file{};
  ASSERT_EQ(createTextOutput(file, "PROG.OBJ"), 0);
  ASSERT_EQ(writeText(file, "new"), 0);
  ASSERT_EQ(closeTextOutput(file), 0);
  EXPECT_EQ(entries(), (Lines{"prog.obj"}));
  EXPECT_EQ(readFile("prog.obj"), "new");

  ASSERT_EQ(createAndClose("NEW.LAB"), 0);  // a new file takes the name as given
  EXPECT_EQ(entries(), (Lines{"NEW.LAB", "prog.obj"}));
}

TEST_F(PlatformFiles, DeletesAndRenamesByCaseInsensitiveName) {
  fs::create_directory("Sub");
  writeFile("Sub/prog.tmp", "listing");
  writeFile("prog.err", "");
  EXPECT_EQ(deleteFile("PROG.ERR"), 0);
  EXPECT_EQ(renameFile("SUB\\PROG.TMP", "sub\\PROG.WRK"), 0);
  EXPECT_EQ(entries(), (Lines{"Sub"}));
  EXPECT_EQ(readFile("Sub/PROG.WRK"), "listing");
}

TEST_F(PlatformFiles, RenameNeverReplacesAnotherFile) {
  writeFile("a.tmp", "a");
  writeFile("b.wrk", "b");
  EXPECT_EQ(renameFile("A.TMP", "B.WRK"), 5);
  EXPECT_EQ(readFile("a.tmp"), "a");
  EXPECT_EQ(readFile("b.wrk"), "b");
}

TEST_F(PlatformFiles, DirectorySearchTakesWildcardsAndFindsFolders) {
  writeFile("sample.asm", "");
  fs::create_directory("Include");
  writeFile("Include/defs.inc", "");
  struct Case {
    const char* pattern;
    bool found;
  } cases[] = {
      {"SAMPLE.ASM", true},    {"*.ASM", true},          {"S?MPLE.ASM", true},
      {"*", true},             {"SAMPLE.*", true},       {"*MPL*", true},
      {"SAMPLE.AS?", true},    {"INCLUDE", true},        {"INC*", true},
      {"include\\*.INC", true}, {"C:INCLUDE\\DEFS.INC", true},
      {"*.OBJ", false},        {"?.ASM", false},         {"SAMPLE.ASM?", false},
      {"SAMPLE", false},       {"", false},              {"MISSING\\*", false},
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
  EXPECT_EQ(deleteFile("S*"), 2);
  EXPECT_EQ(renameFile("SAMPLE.?SM", "X"), 2);
  EXPECT_EQ(readFile("sample.asm"), "kept");
}

TEST_F(PlatformFiles, GivesDosResultCodes) {
  writeFile("sample.asm", "");
  fs::create_directory("Folder");
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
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
      {"open an endless device", [&] { return openTextInput(input, "/dev/zero"); }, 5},
      {"open a FIFO without a writer", [&] { return openTextInput(input, "PIPE"); }, 5},
      {"create a folder", [&] { return createTextOutput(output, "folder"); }, 5},
      {"create in a missing folder", [&] { return createTextOutput(output, "NOWHERE\\X"); }, 3},
      {"create binary in a missing folder", [&] { return createBinaryOutput(binary, "NO\\X"); }, 3},
      {"create an empty name", [&] { return createTextOutput(output, ""); }, 2},
      {"delete a missing file", [] { return deleteFile("MISSING"); }, 2},
      {"delete in a missing folder", [] { return deleteFile("NOWHERE\\X"); }, 3},
      {"delete a folder", [] { return deleteFile("FOLDER"); }, 5},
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
    EXPECT_EQ(readTextLine(input, line, sizeof line, length), 6);
    EXPECT_EQ(textInputAtEnd(input, atEnd), 6);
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
}

TEST_F(PlatformFiles, RunningOutOfHandlesGivesCode4) {
  writeFile("in.txt", "a");
  std::vector<TextInputFile> open;
  int code = 0;
  while (code == 0 && open.size() < 100) {
    TextInputFile file{};
    code = openTextInput(file, "in.txt");
    if (code == 0) open.push_back(file);
  }
  EXPECT_EQ(code, 4);
  EXPECT_GE(open.size(), 8u);
  TextOutputFile output{};
  EXPECT_EQ(createTextOutput(output, "out.txt"), 4);
  for (TextInputFile& file : open) EXPECT_EQ(closeTextInput(file), 0);
  EXPECT_EQ(createAndClose("out.txt"), 0);
}

TEST_F(PlatformFiles, FailedWritesGiveCode101) {
  TextOutputFile buffered{};
  ASSERT_EQ(createTextOutput(buffered, "/dev/full"), 0);
  EXPECT_EQ(writeText(buffered, "lost"), 0);  // still in the buffer
  EXPECT_EQ(closeTextOutput(buffered), 101);
  EXPECT_EQ(buffered.slot, 0);

  TextOutputFile through{};
  ASSERT_EQ(createTextOutput(through, "\\DEV\\FULL"), 0);
  EXPECT_EQ(writeLineEnd(through), 0);
  EXPECT_EQ(flushTextOutput(through), 101);
  EXPECT_EQ(writeText(through, "x"), 101);  // a failed output stays failed
  EXPECT_EQ(closeTextOutput(through), 101);

  TextOutputFile large{};
  ASSERT_EQ(createTextOutput(large, "/dev/full"), 0);
  EXPECT_EQ(writeText(large, std::string(70000, 'z')), 101);  // the buffer overflowed
  EXPECT_EQ(closeTextOutput(large), 101);

  BinaryOutputFile binary{};
  ASSERT_EQ(createBinaryOutput(binary, "/dev/full"), 0);
  uint8_t bytes[16] = {};
  std::size_t written = 99;
  EXPECT_EQ(writeBinaryBlock(binary, bytes, sizeof bytes, written), 101);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(closeBinaryOutput(binary), 0);
}

TEST_F(PlatformFiles, RefusedPermissionGivesCode5) {
  if (geteuid() == 0) GTEST_SKIP() << "root may read and write anything";
  writeFile("secret.txt", "x");
  fs::permissions("secret.txt", fs::perms::none);
  fs::create_directory("locked");
  fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
  TextInputFile input{};
  EXPECT_EQ(openTextInput(input, "SECRET.TXT"), 5);
  EXPECT_EQ(createAndClose("SECRET.TXT"), 5);
  EXPECT_EQ(createAndClose("LOCKED\\NEW.TXT"), 5);
}

// A protected file must stay allocated for the whole test program: were its inode
// freed and reused, a later test's file would count as protected.
void holdOpen(const std::string& name) { ASSERT_GE(open(name.c_str(), O_RDONLY), 0); }

TEST_F(PlatformFiles, RefusesToTouchAProtectedInput) {
  writeFile("prog.asm", "source");
  ASSERT_EQ(link("prog.asm", "alias.asm"), 0);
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
      {"create binary over it", [] {
         BinaryOutputFile file{};
         return createBinaryOutput(file, "prog.asm");
       }},
      {"delete it", [] { return deleteFile("prog.asm"); }},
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
  EXPECT_EQ(deleteFile("PROG.TMP"), 5);
  EXPECT_EQ(renameFile("prog.tmp", "PROG.WRK"), 5);
  EXPECT_EQ(readFile("prog.tmp"), "listing");
  EXPECT_EQ(closeTextInput(input), 0);
  EXPECT_EQ(renameFile("prog.tmp", "PROG.WRK"), 0);
  EXPECT_EQ(deleteFile("prog.wrk"), 0);
}

TEST_F(PlatformFiles, NeverWritesAFileOfAProtectedName) {
  protectInputName("INSTR.SET");
  writeFile("instr.set", "table");
  writeFile("other.txt", "other");
  fs::create_directory("Sub");
  EXPECT_EQ(createAndClose("INSTR.SET"), 5);
  EXPECT_EQ(createAndClose("SUB\\Instr.Set"), 5);  // even where none exists yet
  EXPECT_EQ(deleteFile("instr.SET"), 5);
  EXPECT_EQ(renameFile("INSTR.SET", "X"), 5);
  EXPECT_EQ(renameFile("OTHER.TXT", "SUB\\INSTR.SET"), 5);
  EXPECT_EQ(entries(), (Lines{"Sub", "instr.set", "other.txt"}));
  EXPECT_EQ(readFile("instr.set"), "table");
}

}  // namespace
