// The file layer where only a POSIX host goes: names resolved without regard to case
// against a file system that has case, drives dropped, devices, FIFOs and permissions.
#include "tests/unit/platform/files_fixture.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/result_codes.h"

namespace {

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

// A device that takes no byte (the kernel's full device), made in the test's own
// folder, as only root may: no test names a real /dev entry as an output.
TEST_F(PlatformFiles, FailedWritesGiveCode101) {
  if (geteuid() != 0) GTEST_SKIP() << "the test's own full device needs root (mknod)";
  fs::create_directory("Dev");
  ASSERT_EQ(mknod("Dev/full", S_IFCHR | 0666, makedev(1, 7)), 0);
  TextOutputFile buffered{};
  ASSERT_EQ(createTextOutput(buffered, "Dev/full"), 0);
  EXPECT_EQ(writeText(buffered, "lost"), 0);  // still in the buffer
  EXPECT_EQ(closeTextOutput(buffered), 101);
  EXPECT_EQ(buffered.slot, 0);

  TextOutputFile through{};
  ASSERT_EQ(createTextOutput(through, "DEV\\FULL"), 0);
  EXPECT_EQ(writeLineEnd(through), 0);
  EXPECT_EQ(flushTextOutput(through), 101);
  EXPECT_EQ(writeText(through, "x"), 101);  // a failed output stays failed
  EXPECT_EQ(closeTextOutput(through), 101);

  TextOutputFile large{};
  ASSERT_EQ(createTextOutput(large, "Dev/full"), 0);
  EXPECT_EQ(writeText(large, std::string(70000, 'z')), 101);  // the buffer overflowed
  EXPECT_EQ(closeTextOutput(large), 101);

  BinaryOutputFile binary{};
  ASSERT_EQ(createBinaryOutput(binary, "Dev/full"), 0);
  uint8_t bytes[16] = {};
  std::size_t written = 99;
  EXPECT_EQ(writeBinaryBlock(binary, bytes, sizeof bytes, written), 101);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(closeBinaryOutput(binary), 0);
}

TEST_F(PlatformFiles, RefusedPermissionGivesCode5) {
  writeFile("secret.txt", "x");
  fs::permissions("secret.txt", fs::perms::none);
  fs::create_directory("locked");
  fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
  if (geteuid() != 0) {
    TextInputFile input{};
    EXPECT_EQ(openTextInput(input, "SECRET.TXT"), 5);
    EXPECT_EQ(createAndClose("SECRET.TXT"), 5);
    EXPECT_EQ(createAndClose("LOCKED\\NEW.TXT"), 5);
    return;
  }
  // Root may read and write anything: the same checks, as the user nobody.
  EXPECT_EXIT(
      {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(90);
        TextInputFile input{};
        if (openTextInput(input, "SECRET.TXT") != 5) _exit(91);
        if (createAndClose("SECRET.TXT") != 5) _exit(92);
        if (createAndClose("LOCKED\\NEW.TXT") != 5) _exit(93);
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(PlatformFiles, DropsTheDriveOfANameAndRefusesEndlessInputs) {
  writeFile("sample.asm", "");
  fs::create_directory("Include");
  writeFile("Include/defs.inc", "");
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  EXPECT_TRUE(directoryEntryExists("C:INCLUDE\\DEFS.INC"));
  EXPECT_TRUE(directoryEntryExists("d:*.asm"));
  TextInputFile input{};
  EXPECT_EQ(openTextInput(input, "/dev/zero"), 5);  // an endless device
  EXPECT_EQ(openTextInput(input, "PIPE"), 5);       // a FIFO without a writer
  EXPECT_EQ(input.slot, 0);
}

// A failure without a DOS code of its own keeps its number, shown as an unknown
// error, unless the number would read as a DOS error: a socket refuses an open with
// ENXIO, which is 6 ("Invalid file handle").
TEST_F(PlatformFiles, AnErrorWithoutADosCodeIsAnUnknownOne) {
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, "socket.lst");  // in the test's own folder
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  fs::create_symlink("loop.lst", "loop.lst");
  EXPECT_EQ(createAndClose("SOCKET.LST"), UNKNOWN_HOST_ERROR);
  EXPECT_EQ(createAndClose("LOOP.LST"), ELOOP);
  close(listener);
}

}  // namespace

namespace {

// Only a plain file is removed or renamed: a FIFO, a symbolic link and a device
// (made here, as root only) are entries the run wrote through, and stay as they are.
TEST_F(PlatformFiles, RemovesAndRenamesOnlyPlainFiles) {
  writeFile("plain.lst", "x");
  writeFile("target.txt", "kept");
  ASSERT_EQ(mkfifo("fifo.lst", 0666), 0);
  fs::create_symlink("target.txt", "link.lst");
  fs::create_directory("folder.lst");
  bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(mknod("null.lst", S_IFCHR | 0666, makedev(1, 3)), 0);
  }
  struct Case {
    const char* name;  // as given; the entry is its name in lower case
    int removed;       // the code of removeFile
    bool stays;
  } cases[] = {{"PLAIN.LST", 0, false},
               {"fifo.lst", 0, true},
               {"LINK.LST", 0, true},
               {"folder.lst", 5, true},
               {"null.lst", 0, true}};
  for (const Case& c : cases) {
    std::string entry = c.name;
    std::transform(entry.begin(), entry.end(), entry.begin(), ::tolower);
    if (!root && entry == "null.lst") continue;
    SCOPED_TRACE(c.name);
    if (c.stays) {
      EXPECT_EQ(renameFile(c.name, "moved.lst"), 5);
    }
    EXPECT_EQ(removeFile(c.name), c.removed);
    EXPECT_EQ(fs::exists(fs::symlink_status(entry)), c.stays);
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status("moved.lst")));
  EXPECT_EQ(readFile("target.txt"), "kept");
}

}  // namespace
