// The disassembler's fuzzing harness: the round trip as the property. One input file
// is an image and the choice of a set; the harness runs tavir-dis on it in a scratch
// folder, then the assembler on the source it wrote, in a child of its own, and
// aborts (a crash for afl-fuzz) when the assembler does not complete or the image's
// bytes do not come back at their locations.
//
//   tavir_dis_fuzz INPUT [SCRATCH]            one round trip (what afl-fuzz calls)
//   tavir_dis_fuzz --replay SCRATCH FILE...   each file in a child of its own
//
// The input's first byte: bits 0 and 1 pick the set (INSTR.SET, sets/CMOS48.SET,
// sets/UPI41.SET, INSTR.SET), bit 2 asks for --linear, bit 3 for an entry point
// given by the next two bytes (modulo the image's length), bit 4 for --extended on
// both programs. The rest is the image, which may be Intel HEX, as the program reads
// it by its content. With --extended the assembler's P.BIN must be the image itself:
// FF where the image holds nothing, as long as the smallest of 1, 2 or 4 KB that holds
// it.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dis/dis_run.h"
#include "dis/program_image.h"
#include "platform/process.h"
#include "run/run_sequence.h"

extern "C" const char* __asan_default_options() {
  return "abort_on_error=1:detect_leaks=0:symbolize=1:allocator_may_return_null=1";
}
extern "C" const char* __ubsan_default_options() {
  return "abort_on_error=1:halt_on_error=1:print_stacktrace=1";
}

namespace {

const char* const SETS[4] = {TAVIR_SOURCE_DIR "/INSTR.SET", TAVIR_SOURCE_DIR "/sets/CMOS48.SET",
                             TAVIR_SOURCE_DIR "/sets/UPI41.SET", TAVIR_SOURCE_DIR "/INSTR.SET"};
const char* const SCRATCH_FILES[] = {"IMAGE.BIN", "INSTR.SET", "P.ASM", "P.OBJ", "P.BIN", "SCREEN"};

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "tavir_dis_fuzz: %s\n", what);
  std::abort();
}

std::vector<uint8_t> readFile(const std::string& name) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) return bytes;
  uint8_t buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return bytes;
}

void writeFile(const std::string& name, const uint8_t* bytes, std::size_t size) {
  FILE* f = std::fopen(name.c_str(), "wb");
  if (!f || std::fwrite(bytes, 1, size, f) != size || std::fclose(f) != 0) fail("cannot write");
}

// The assembler on P.ASM, in a child: it ends the process itself.
void assemble(bool extended) {
  pid_t child = fork();
  if (child < 0) fail("fork");
  if (child == 0) {
    int screen = open("SCREEN", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int none = open("/dev/null", O_RDONLY);
    if (screen < 0 || none < 0) _exit(120);
    dup2(screen, 1);
    dup2(none, 0);
    static char name[] = "tavir", source[] = "P", binary[] = "-b", option[] = "--extended";
    static char* argv[] = {name, source, binary, option, nullptr};
    setProcessArguments(extended ? 4 : 3, argv);
    runAssembler();
    _exit(121);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("tavir did not end with 0");
  std::vector<uint8_t> screen = readFile("SCREEN");
  std::string_view text(reinterpret_cast<const char*>(screen.data()), screen.size());
  if (text.find("Assembly complete -- no errors detected.") == std::string_view::npos)
    fail("tavir reported errors on the source tavir-dis wrote");
}

void roundTrip(const std::vector<uint8_t>& input, const std::string& scratch) {
  mkdir(scratch.c_str(), 0755);
  if (chdir(scratch.c_str()) != 0) fail("cannot enter the scratch folder");
  for (const char* name : SCRATCH_FILES) unlink(name);
  int choice = input.empty() ? 0 : input[0];
  std::size_t skip = input.empty() ? 0 : 1;
  bool entry = (choice & 8) != 0 && input.size() >= 3;
  if (entry) skip = 3;
  const uint8_t* image = input.data() + skip;
  std::size_t size = input.size() - skip;
  writeFile("IMAGE.BIN", image, size);
  std::vector<uint8_t> set = readFile(SETS[choice & 3]);
  writeFile("INSTR.SET", set.data(), set.size());

  bool extended = (choice & 16) != 0;
  static ProgramImage expected;
  ImageReading reading =
      readProgramImage(image, size, expected, extended ? EXTENDED_IMAGE_SIZE : CODE_IMAGE_SIZE);
  int at = 0;
  if (entry && expected.length > 0) at = (input[1] * 256 + input[2]) % expected.length;
  char address[8];
  std::snprintf(address, sizeof address, "%X", static_cast<unsigned>(at));
  std::vector<char*> argv;
  static char words[][16] = {"tavir-dis", "-s",       "INSTR.SET", "-o",
                             "P.ASM",     "--linear", "-e",        "--extended"};
  argv.push_back(words[0]);
  for (int i = 1; i <= 4; ++i) argv.push_back(words[i]);
  if (choice & 4) argv.push_back(words[5]);
  if (extended) argv.push_back(words[7]);
  if (entry && expected.length > 0) {
    argv.push_back(words[6]);
    argv.push_back(address);
  }
  static char imageName[] = "IMAGE.BIN";
  argv.push_back(imageName);
  argv.push_back(nullptr);
  setProcessArguments(static_cast<int>(argv.size() - 1), argv.data());
  int status = runDisassembler();

  if (reading.fault != ImageFault::NONE) {
    if (status != DIS_BAD_IMAGE) fail("a bad image was not refused as one");
    return;
  }
  if (entry && expected.length > 0 && !expected.present[at]) {
    if (status != DIS_USAGE) fail("an entry point outside the image was not refused");
    return;
  }
  if (status != DIS_DONE) fail("tavir-dis refused an image");
  assemble(extended);
  std::vector<uint8_t> built = readFile("P.BIN");
  if (extended) {
    std::size_t wanted = expected.length <= 1024 ? 1024 : expected.length <= 2048 ? 2048 : 4096;
    if (built.size() != wanted) fail("P.BIN is not the size of the image");
    for (int i = 0; i < static_cast<int>(wanted); ++i) {
      int byte = i < expected.length && expected.present[i] ? expected.bytes[i] : 0xFF;
      if (built[static_cast<std::size_t>(i)] != byte) fail("a byte did not come back");
    }
    return;
  }
  if (built.size() != 2096) fail("P.BIN is not 2096 bytes");
  for (int i = 0; i < expected.length; ++i)
    if (expected.present[i] && built[i] != expected.bytes[i]) fail("a byte did not come back");
}

int replay(const std::string& scratch, int count, char** files) {
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    pid_t child = fork();
    if (child == 0) {
      roundTrip(readFile(files[i]), scratch);
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", files[i]);
    if (!ok) ++failures;
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string_view(argv[1]) == "--replay")
    return replay(argv[2], argc - 3, argv + 3);
  if (argc < 2) {
    std::fprintf(stderr, "usage: tavir_dis_fuzz INPUT [SCRATCH] | --replay SCRATCH FILE...\n");
    return 2;
  }
  const char* scratch = argc >= 3 ? argv[2] : "/tmp/tavir-dis-fuzz-scratch";
  roundTrip(readFile(argv[1]), scratch);
  return 0;
}
