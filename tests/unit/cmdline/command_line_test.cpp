#include "cmdline/command_line.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "base/run_control.h"
#include "tests/support/state_fixture.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

// Runs the command line on `words` in a fresh folder, so that -W and -E have
// somewhere to create their files.
class CommandLine : public StateTest {
 protected:
  // The base class resets the global state first. The old current folder is saved before the move
  // because TearDown has to return to it.
  void SetUp() override {
    StateTest::SetUp();
    folder = makeTemporaryFolder("tavir-cmdline-");
    ASSERT_FALSE(folder.empty());
    previous = fs::current_path();
    fs::current_path(folder);
  }
  void TearDown() override {
    // Open files would keep a Windows folder from going away.
    closeTextOutput(state.listingFile);
    closeTextOutput(state.errorFile);
    // The process must leave the folder before it is removed: Windows does not delete a folder
    // that is some process's current one.
    fs::current_path(previous);
    std::error_code ignored;  // a file left open by a table row keeps it on Windows
    fs::remove_all(folder, ignored);
  }
  // Takes the words without the program name, which is put in front here. The strings and pointers
  // are members so that they outlive this call, and the pointers are taken only once all the words
  // are in, since a growing vector may move its strings.
  void parse(std::vector<std::string> words) {
    arguments = {"tavir"};
    arguments.insert(arguments.end(), words.begin(), words.end());
    pointers.clear();
    for (std::string& a : arguments) pointers.push_back(a.data());
    setProcessArguments(static_cast<int>(pointers.size()), pointers.data());
    parseCommandLine();
  }
  fs::path folder;
  fs::path previous;
  std::vector<std::string> arguments;
  std::vector<char*> pointers;
};

// Names expected after a parse; those of the image and the object file have a test of their own.
struct Names {
  const char* source;
  const char* error;
  const char* work;
  const char* listing;
  const char* label;
  const char* hexDump;
};

TEST_F(CommandLine, DerivesEveryName) {
  struct Case {
    std::vector<std::string> words;
    Names names;
    const char* screen;
  };
  const Case cases[] = {
      {{"sample"},
       {"SAMPLE.ASM", "SAMPLE.ERR", "SAMPLE.WRK", "SAMPLE.TMP", "SAMPLE.LAB", "SAMPLE.HEX"},
       ""},
      {{"sample.src"},
       {"SAMPLE.SRC", "SAMPLE.ERR", "SAMPLE.WRK", "SAMPLE.TMP", "SAMPLE.LAB", "SAMPLE.HEX"},
       ""},
      // The extension and the base name are the last component's.
      {{"..\\sample"},
       {"..\\SAMPLE.ASM", "..\\SAMPLE.ERR", "..\\SAMPLE.WRK", "..\\SAMPLE.TMP", "..\\SAMPLE.LAB",
        "..\\SAMPLE.HEX"},
       ""},
      {{"../src/therm.asm"},
       {"../SRC/THERM.ASM", "../SRC/THERM.ERR", "../SRC/THERM.WRK", "../SRC/THERM.TMP",
        "../SRC/THERM.LAB", "../SRC/THERM.HEX"},
       ""},
      {{"sample", "-w", "x.d/listing"},
       {"SAMPLE.ASM", "SAMPLE.ERR", "x.d/listing.WRK", "SAMPLE.TMP", "SAMPLE.LAB", "SAMPLE.HEX"},
       ""},
      {{"a", "b"}, {"B.ASM", "B.ERR", "B.WRK", "B.TMP", "B.LAB", "B.HEX"}, ""},
      {{"sample", "-w", "mywork"},
       {"SAMPLE.ASM", "SAMPLE.ERR", "mywork.WRK", "SAMPLE.TMP", "SAMPLE.LAB", "SAMPLE.HEX"},
       ""},
      {{"sample", "-w", "my.out"},
       {"SAMPLE.ASM", "SAMPLE.ERR", "my.out", "SAMPLE.TMP", "SAMPLE.LAB", "SAMPLE.HEX"},
       ""},
      {{"sample", "-w", "-e", "errors.out"},
       {"SAMPLE.ASM", "errors.out", "SAMPLE.WRK", "SAMPLE.TMP", "SAMPLE.LAB", "SAMPLE.HEX"},
       ""},
      {{"sample", "/L", "x.lab", "-h", "Dump.Hex"},
       {"SAMPLE.ASM", "SAMPLE.ERR", "SAMPLE.WRK", "SAMPLE.TMP", "x.lab", "Dump.Hex"},
       ""},
      {{"sample", "-l", "x.lab", "-l"},
       {"SAMPLE.ASM", "SAMPLE.ERR", "SAMPLE.WRK", "SAMPLE.TMP", "SAMPLE.LAB", "SAMPLE.HEX"},
       ""},
      {{"/abs/prog", "-l", "/tmp/prog.lab"},
       {"/ABS/PROG.ASM", "/ABS/PROG.ERR", "/ABS/PROG.WRK", "/ABS/PROG.TMP", "/tmp/prog.lab",
        "/ABS/PROG.HEX"},
       ""},
      {{"", "sample", "-e", "", "errs"},
       {"SAMPLE.ASM", "errs", "SAMPLE.WRK", "SAMPLE.TMP", "SAMPLE.LAB", "SAMPLE.HEX"},
       ""},
      {{"sample", "-x", "-wx", "/", "/Q", "-"},
       {"SAMPLE.ASM", "SAMPLE.ERR", "SAMPLE.WRK", "SAMPLE.TMP", "SAMPLE.LAB", "SAMPLE.HEX"},
       "Error in command line parameter: \"-x\"\n"
       "Error in command line parameter: \"-wx\"\n"
       "Error in command line parameter: \"/\"\n"
       "Error in command line parameter: \"/Q\"\n"
       "Error in command line parameter: \"-\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0] + " ... " + c.words.back());
    state = AssemblerState{};
    capturedScreen.clear();
    parse(c.words);
    EXPECT_EQ(c.names.source, textView(state.sourceFileName));
    EXPECT_EQ(c.names.error, textView(state.errorFileName));
    EXPECT_EQ(c.names.work, textView(state.workFileName));
    EXPECT_EQ(c.names.listing, textView(state.listingFileName));
    EXPECT_EQ(c.names.label, textView(state.labelFileName));
    EXPECT_EQ(c.names.hexDump, textView(state.hexDumpFileName));
    EXPECT_EQ(c.screen, capturedScreen);
  }
}

TEST_F(CommandLine, SwitchesInEitherFormAndCase) {
  parse({"prog", "/W", "-e", "/b", "-L", "-h"});
  EXPECT_TRUE(state.workSwitch && state.errorSwitch && state.binarySwitch && state.labelSwitch &&
              state.hexSwitch);
  // The run creates the first phase's files, not the parse.
  EXPECT_TRUE(fs::is_empty("."));
  EXPECT_FALSE(state.listingFileOpen || state.errorFileOpen);
}

// The set's name in either long-option form, wherever it stands; without a value it
// is a bad parameter, and the word after it is then the source.
TEST_F(CommandLine, InstructionSetTakesItsValueInEitherForm) {
  struct Row {
    std::vector<std::string> words;
    const char* set;
    const char* source;
    bool refused;
  } rows[] = {
      {{"--instruction-set=sets/U.SET", "prog"}, "sets/U.SET", "PROG.ASM", false},
      {{"prog", "--instruction-set", "my.set"}, "my.set", "PROG.ASM", false},
      {{"--instruction-set", "my.set", "prog", "--strict"}, "my.set", "PROG.ASM", false},
      {{"prog", "--instruction-set"}, "", "PROG.ASM", true},
      {{"--instruction-set=", "prog"}, "", "PROG.ASM", true},
      {{"--instruction-setx=a", "prog"}, "", "PROG.ASM", true},
  };
  for (const Row& row : rows) {
    initialiseState();
    capturedScreen.clear();
    parse(row.words);
    EXPECT_EQ(row.set, textView(state.instructionSetFileName)) << row.words[0];
    EXPECT_EQ(row.source, textView(state.sourceFileName)) << row.words[0];
    EXPECT_EQ(row.refused,
              capturedScreen.find("Error in command line parameter") != std::string::npos)
        << row.words[0];
  }
}

TEST_F(CommandLine, ImageAndObjectAlwaysTakeTheSourceName) {
  parse({"prog", "-b", "my.bin"});
  EXPECT_TRUE(state.binarySwitch);
  EXPECT_EQ("PROG.BIN", textView(state.binaryFileName));  // the name after -b is dropped
  EXPECT_EQ("PROG.OBJ", textView(state.objectFileName));
}

// A name as long as a file name can be is kept whole, in a deep folder too.
TEST_F(CommandLine, NamesAsLongAsTheFieldAreKeptWhole) {
  std::string folders;
  while (folders.size() < MAX_FILE_NAME - 20) folders += "a-deep-folder/";
  std::string source(MAX_FILE_NAME - 4 - folders.size(), 'n');
  std::string label(MAX_FILE_NAME, 'l');
  parse({folders + source, "-l", label});
  std::string upper = folders;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  upper += std::string(source.size(), 'N');
  EXPECT_EQ(upper + ".ASM", textView(state.sourceFileName));
  EXPECT_EQ(upper + ".OBJ", textView(state.objectFileName));
  EXPECT_EQ(label, textView(state.labelFileName));
}

TEST_F(CommandLine, OnlySwitchesPrintTheUsageAndCreateNothing) {
  // "sample" is taken as the name belonging to -e, which leaves no source word.
  parse({"-e", "sample"});
  EXPECT_TRUE(isEmpty(state.sourceFileName));
  EXPECT_NE(std::string::npos, capturedScreen.find("usage: tavir progname"));
  EXPECT_FALSE(fs::exists("sample"));
  EXPECT_FALSE(state.errorFileOpen);
}

}  // namespace
