// The fuzzing harness: one input file describes a whole run of the assembler (its
// command line, the source, an include file and INSTR.SET). The harness lays these
// out in a scratch folder of its own, goes there and hands over to runAssembler(),
// which ends the process itself. Under afl-fuzz every input runs in a forked child,
// so the program's own ends of a run need no change.
//
//   tavir_fuzz INPUT [SCRATCH]            one run (what afl-fuzz calls with @@); as
//                                         root it is shut into SCRATCH by chroot
//                                         (TAVIR_FUZZ_NO_CHROOT=1 keeps it out)
//   tavir_fuzz --replay SCRATCH FILE...   each file in a child of its own; reports
//                                         a signal, a sanitizer report or a timeout
//
// SCRATCH defaults to $TAVIR_FUZZ_SCRATCH, else /tmp/tavir-fuzz-scratch. It is wiped
// before every run; a folder that the harness did not make itself is refused.
//
// The input: a header line, then the source, then optional sections.
//
//   header LF source [ LF "%%INC" LF include-text ] [ LF "%%SET" LF instr-set-text ]
//
// The "%%SET" marker counts at its first place, the "%%INC" marker at its first place
// before that. Without a "%%SET" section there is no INSTR.SET at all. The include
// file is INC.ASM. The header is read byte by byte:
//   W E B L H   that switch as "-W"...; in lower case the DOS form "/w"...
//   0-9         right after a switch: an optional name from OPTIONAL_NAMES
//   X           a bad switch "-X"
//   Y           a bad parameter "-wide"
//   S G         the long options "--strict" and "--gnu-errors"
//   Z           the long option "--extended"
//   I           the long option "--instruction-set=INSTR.SET"
//   @           the source name "PROG.ASM" here (else it comes first)
//   #           the source name "prog" here, without extension and in lower case
//   N           the source file is not written (a missing source)
//   D           INSTR.SET is a folder
//   P           INSTR.SET lies only in the folder PATHDIR, the second one on PATH
//   anything else is ignored.
// Every name the harness passes stays inside the scratch folder: the fuzzer never
// chooses a path of its own for a file that the program writes. The environment holds
// nothing but PATH. At the end the source, INSTR.SET and the include file must be as
// they were written (the include file only when no switch was given its name).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/process.h"
#include "run/run_sequence.h"

// Sanitizer reports end the process with a signal, so that afl-fuzz and the replay
// both see them as crashes. The environment can still override these.
extern "C" const char* __asan_default_options() {
  return "abort_on_error=1:detect_leaks=0:symbolize=1:allocator_may_return_null=1";
}
extern "C" const char* __ubsan_default_options() {
  return "abort_on_error=1:halt_on_error=1:print_stacktrace=1";
}

namespace {

namespace fs = std::filesystem;

constexpr std::string_view MARKER_FILE = ".tavir-fuzz-scratch";
constexpr std::string_view INCLUDE_MARKER = "\n%%INC\n";
constexpr std::string_view SET_MARKER = "\n%%SET\n";
constexpr std::string_view SOURCE_NAME = "PROG.ASM";
constexpr std::string_view INCLUDE_NAME = "INC.ASM";
constexpr std::string_view SET_NAME = "INSTR.SET";
constexpr unsigned REPLAY_TIMEOUT_SECONDS = 10;

// Names for the switches: plain ones, the run's own inputs (which the program must
// refuse to overwrite), a folder, a missing folder, several dots, one name that a
// default name also takes, and one longer than a DOS name.
const char* const OPTIONAL_NAMES[10] = {
    "OUT.TXT",
    "PROG.ASM",
    "INC.ASM",
    "INSTR.SET",
    "SUB",
    "SUB\\X.OUT",
    "NOSUCH\\X.OUT",
    "A.B.C",
    "PROG.OBJ",
    ("LONGNAME0123456789012345678901234567890123456789012345678901234567890123456789"
     "0123456789.OUT")};

struct Run {
  std::vector<std::string> arguments;
  std::string source, include, instructionSet;
  bool writeSource = true, hasInclude = false, hasInstructionSet = false;
  bool setIsFolder = false, setOnPath = false;
  // A switch named the include file as its output: unless the source includes it
  // (which the harness does not know), overwriting it is allowed.
  bool includeNamed = false;
};

// The inputs as written, to check at the end that the program left them alone.
struct InputCopy {
  std::string path, text;
};
std::vector<InputCopy> inputCopies;

[[noreturn]] void fail(const std::string& text) {
  std::fprintf(stderr, "tavir_fuzz: %s\n", text.c_str());
  std::exit(2);
}

std::string readWholeFile(const std::string& path, bool& ok) {
  std::string text;
  ok = false;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return text;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  ok = true;
  return text;
}

void writeWholeFile(const std::string& path, std::string_view text) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fail("cannot create " + path + ": " + std::strerror(errno));
  while (!text.empty()) {
    ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail("cannot write " + path);
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  close(fd);
}

// `name` is relative to the scratch folder, where the check at the end runs.
void writeInput(const std::string& base, const std::string& name, std::string_view text) {
  writeWholeFile(base + name, text);
  inputCopies.push_back({name, std::string(text)});
}

// Runs when the program ends the process, after its own exit handlers.
void checkInputsUnchanged() {
  for (const InputCopy& copy : inputCopies) {
    bool ok = false;
    std::string now = readWholeFile(copy.path, ok);
    if (!ok || now != copy.text) {
      std::fprintf(stderr, "tavir_fuzz: the program changed or removed its input %s\n",
                   copy.path.c_str());
      std::abort();
    }
  }
}

// Cuts `rest` at the first `marker`; what follows goes to `tail`.
bool splitAt(std::string& rest, std::string_view marker, std::string& tail) {
  std::size_t at = rest.find(marker);
  if (at == std::string::npos) return false;
  tail = rest.substr(at + marker.size());
  rest.resize(at);
  return true;
}

bool isSwitchLetter(char c) { return std::strchr("WEBLH", c) != nullptr && c != '\0'; }

void parseHeader(std::string_view header, Run& run) {
  bool sourcePlaced = false;
  for (std::size_t i = 0; i < header.size(); ++i) {
    char c = header[i];
    char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    if (isSwitchLetter(upper)) {
      run.arguments.push_back(c == upper ? std::string("-") + c : std::string("/") + c);
      if (i + 1 < header.size() && header[i + 1] >= '0' && header[i + 1] <= '9') {
        int chosen = header[++i] - '0';
        run.arguments.push_back(OPTIONAL_NAMES[chosen]);
        if (OPTIONAL_NAMES[chosen] == INCLUDE_NAME) run.includeNamed = true;
      }
    } else if (c == 'X') {
      run.arguments.push_back("-X");
    } else if (c == 'Y') {
      run.arguments.push_back("-wide");
    } else if (c == 'S' || c == 'G') {
      run.arguments.push_back(c == 'S' ? "--strict" : "--gnu-errors");
    } else if (c == 'Z') {
      run.arguments.push_back("--extended");
    } else if (c == 'I') {
      run.arguments.push_back("--instruction-set=INSTR.SET");
    } else if (c == '@' || c == '#') {
      run.arguments.push_back(c == '@' ? "PROG.ASM" : "prog");
      sourcePlaced = true;
    } else if (c == 'N') {
      run.writeSource = false;
    } else if (c == 'D') {
      run.setIsFolder = true;
    } else if (c == 'P') {
      run.setOnPath = true;
    }
  }
  if (!sourcePlaced) run.arguments.insert(run.arguments.begin(), "PROG.ASM");
}

Run parseInput(const std::string& input) {
  Run run;
  std::size_t lineEnd = input.find('\n');
  std::string_view header = std::string_view(input).substr(0, lineEnd);
  std::string rest = lineEnd == std::string::npos ? std::string() : input.substr(lineEnd + 1);
  // The markers are searched with the line end before them, so a section that
  // starts the body needs one more.
  rest.insert(0, "\n");
  parseHeader(header, run);
  std::string setPart, includePart;
  run.hasInstructionSet = splitAt(rest, SET_MARKER, setPart);
  run.hasInclude = splitAt(rest, INCLUDE_MARKER, includePart);
  run.source = rest.empty() ? std::string() : rest.substr(1);
  run.include = includePart;
  run.instructionSet = setPart;
  return run;
}

// Makes the scratch folder empty, keeping its marker; refuses a folder that has
// entries but no marker, so that a wrong argument cannot wipe somebody's files.
void wipeScratch(const fs::path& folder) {
  std::error_code error;
  fs::path marker = folder / MARKER_FILE;
  if (!fs::exists(folder, error)) {
    fs::create_directories(folder, error);
    if (error) fail("cannot create the scratch folder " + folder.string());
  } else if (!fs::exists(marker, error) && !fs::is_empty(folder, error)) {
    fail("refusing to wipe " + folder.string() + ": it is not a scratch folder");
  }
  writeWholeFile(marker.string(), "");
  // The entries are gathered first: removing while iterating is not defined.
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->path().filename() != MARKER_FILE) entries.push_back(it->path());
  for (const fs::path& entry : entries) {
    fs::permissions(entry, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(entry, error);
  }
}

void layOut(const Run& run, const fs::path& folder) {
  wipeScratch(folder);
  std::string base = folder.string() + "/";
  mkdir((base + "SUB").c_str(), 0755);
  if (run.writeSource) writeInput(base, std::string(SOURCE_NAME), run.source);
  if (run.hasInclude) {
    if (run.includeNamed) {
      writeWholeFile(base + std::string(INCLUDE_NAME), run.include);
    } else {
      writeInput(base, std::string(INCLUDE_NAME), run.include);
    }
  }
  if (run.hasInstructionSet) {
    std::string setName(SET_NAME);
    if (run.setOnPath) {
      mkdir((base + "PATHDIR").c_str(), 0755);
      setName = "PATHDIR/" + setName;
    }
    if (run.setIsFolder) {
      mkdir((base + setName).c_str(), 0755);
    } else {
      writeInput(base, setName, run.instructionSet);
    }
  }
}

// Standard input becomes empty (no key is ever waiting), the screen goes nowhere
// unless TAVIR_FUZZ_SHOW is set.
void quietConsole() {
  int none = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (none < 0) return;
  dup2(none, STDIN_FILENO);
  if (std::getenv("TAVIR_FUZZ_SHOW") == nullptr) dup2(none, STDOUT_FILENO);
  close(none);
}

fs::path scratchFolder(int argc, char** argv, int at) {
  const char* chosen = "/tmp/tavir-fuzz-scratch";
  if (argc > at && argv[at][0] != '\0') {
    chosen = argv[at];
  } else if (const char* env = std::getenv("TAVIR_FUZZ_SCRATCH"); env != nullptr) {
    if (*env != '\0') chosen = env;
  }
  std::error_code error;
  fs::path folder = fs::absolute(chosen, error);
  if (error) fail(std::string("no scratch folder at ") + chosen);
  return folder;
}

// A source can INCLUDE any path; as root the harness shuts the run into the scratch
// folder, so that the fuzzer cannot wander into /dev/zero or /proc. The replay stays
// outside, where a sanitizer can start its symbolizer.
void enterScratch(const fs::path& folder, bool shutIn) {
  if (chdir(folder.c_str()) != 0) fail("cannot enter " + folder.string());
  if (shutIn && geteuid() == 0 && std::getenv("TAVIR_FUZZ_NO_CHROOT") == nullptr &&
      chroot(".") != 0)
    fail("cannot shut the run into " + folder.string());
}

[[noreturn]] void runOne(const std::string& inputPath, const fs::path& folder, bool shutIn) {
  bool ok = false;
  std::string input = readWholeFile(inputPath, ok);
  if (!ok) fail("cannot read " + inputPath);
  Run run = parseInput(input);
  layOut(run, folder);
  quietConsole();
  enterScratch(folder, shutIn);
  // The loader takes the first environment string that holds "PATH=", whatever its
  // name: only PATH is left, so that every run sees the same environment.
  clearenv();
  setenv("PATH", run.setOnPath ? "NOSUCHDIR:PATHDIR" : "NOSUCHDIR", 1);
  std::atexit(checkInputsUnchanged);

  // The argument texts live until the process ends.
  static std::vector<std::string> texts;
  static std::vector<char*> argvOut;
  texts = run.arguments;
  texts.insert(texts.begin(), "tavir");
  for (std::string& t : texts) argvOut.push_back(t.data());
  argvOut.push_back(nullptr);
  setProcessArguments(static_cast<int>(texts.size()), argvOut.data());
  runAssembler();
}

bool reportsSanitizer(const std::string& text) {
  return text.find("Sanitizer") != std::string::npos ||
         text.find("runtime error:") != std::string::npos ||
         text.find("tavir_fuzz: the program changed") != std::string::npos;
}

// One file in a child of its own; true when it ended cleanly.
bool replayOne(const std::string& file, const fs::path& folder) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) fail("cannot make a pipe");
  std::fflush(stdout);
  pid_t child = fork();
  if (child < 0) fail("cannot fork");
  if (child == 0) {
    close(pipeEnds[0]);
    dup2(pipeEnds[1], STDERR_FILENO);
    close(pipeEnds[1]);
    alarm(REPLAY_TIMEOUT_SECONDS);
    runOne(file, folder, false);
  }
  close(pipeEnds[1]);
  std::string errors;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    errors.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipeEnds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  std::string verdict;
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
    verdict = "TIMEOUT after " + std::to_string(REPLAY_TIMEOUT_SECONDS) + " s";
  } else if (WIFSIGNALED(status)) {
    verdict = "CRASH, signal " + std::to_string(WTERMSIG(status));
  } else if (reportsSanitizer(errors)) {
    verdict = "SANITIZER REPORT, exit status " + std::to_string(WEXITSTATUS(status));
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == 2 &&
             errors.find("tavir_fuzz:") != std::string::npos) {
    verdict = "HARNESS FAILURE";
  }
  if (verdict.empty()) {
    std::printf("ok    %s (exit %d)\n", file.c_str(), WEXITSTATUS(status));
    return true;
  }
  std::printf("FAIL  %s: %s\n%s\n", file.c_str(), verdict.c_str(), errors.c_str());
  return false;
}

int replayAll(int argc, char** argv) {
  if (argc < 4) fail("usage: tavir_fuzz --replay SCRATCH FILE...");
  fs::path folder = scratchFolder(argc, argv, 2);
  int failures = 0;
  for (int i = 3; i < argc; ++i)
    if (!replayOne(argv[i], folder)) ++failures;
  std::printf("%d of %d inputs failed\n", failures, argc - 3);
  std::fflush(stdout);
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string_view(argv[1]) == "--replay") return replayAll(argc, argv);
  if (argc < 2) fail("usage: tavir_fuzz INPUT [SCRATCH] | --replay SCRATCH FILE...");
  runOne(argv[1], scratchFolder(argc, argv, 2), true);
}
