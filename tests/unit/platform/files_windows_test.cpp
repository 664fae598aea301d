// The file layer where only a Windows host goes: names as written, with a drive and
// either separator, and device names, which are never text inputs.
#include "tests/unit/platform/files_fixture.h"

namespace {

// The current folder's drive, such as "Z:".
std::string currentDrive() { return fs::current_path().string().substr(0, 2); }

TEST_F(PlatformFiles, NamesPassThroughWithADriveAndEitherSeparator) {
  fs::create_directory("Sub");
  writeFile("Sub/Inc.Asm", "included");
  std::string absolute = (folder / "Sub" / "Inc.Asm").string();
  std::string forward = absolute;
  std::replace(forward.begin(), forward.end(), '\\', '/');
  for (const std::string& name : {std::string("SUB\\INC.ASM"), std::string("sub/inc.asm"), absolute,
                                  forward, currentDrive() + "SUB\\INC.ASM"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(readLines(name), Lines{"included"});
    EXPECT_TRUE(directoryEntryExists(name));
  }
  EXPECT_TRUE(directoryEntryExists(currentDrive() + "SUB\\*.ASM"));
  EXPECT_TRUE(directoryEntryExists(currentDrive() + "S*"));
  EXPECT_FALSE(directoryEntryExists(currentDrive() + "SUB\\*.OBJ"));
  EXPECT_EQ(createAndClose(currentDrive() + "SUB\\NEW.OBJ"), 0);
  EXPECT_TRUE(fs::exists("Sub/NEW.OBJ"));
}

TEST_F(PlatformFiles, DeviceNamesAreRefusedAsInputsWithCode5) {
  fs::create_directory("Sub");
  for (const char* name : {"NUL", "NUL.ASM", "nul.asm", "CON", "con.src", "AUX", "PRN.LST", "COM1",
                           "COM1.TXT", "LPT9.ASM", "SUB\\NUL.ASM", "C:NUL"}) {
    SCOPED_TRACE(name);
    TextInputFile input{};
    EXPECT_EQ(openTextInput(input, name), 5);
    EXPECT_EQ(input.slot, 0);
  }
  // Names that only look like one are ordinary (and missing) files.
  for (const char* name : {"NULL.ASM", "COM0.ASM", "CONSOLE", "LPT.ASM", "XNUL"}) {
    SCOPED_TRACE(name);
    TextInputFile input{};
    EXPECT_EQ(openTextInput(input, name), 2);
  }
}

TEST_F(PlatformFiles, ProtectedNamesHoldAfterADrive) {
  protectInputName("INSTR.SET");
  EXPECT_EQ(createAndClose(currentDrive() + "INSTR.SET"), 5);
  EXPECT_EQ(createAndClose(currentDrive() + "instr.set"), 5);
  EXPECT_EQ(createAndClose(currentDrive() + "OTHER.SET"), 0);
}

}  // namespace
