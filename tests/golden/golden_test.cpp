// End-to-end cases: each folder under cases/ holds the inputs of one run and what it
// must leave behind.
//
//   args            the command line (blank-separated; "" is an empty parameter; @DIR@
//                   is the run's folder)
//   env             optional: extra NAME=VALUE lines; @DIR@ is the run's folder
//   alone           optional: run a copy of the program that has no INSTR.SET beside it
//   expected/screen     exact standard output
//   expected/status     exit status
//   expected/stderr     optional: exact standard error, whose lines end in LF on every
//                       host (without it, standard error is looked at only under
//                       TAVIR_TEST_WRAPPER, where it must be empty)
//   expected/files/     every file the run creates or changes, byte for byte
// Everything else in the folder is an input, copied in, and must be unchanged after
// the run unless expected/files holds a file of its name.
//
// TAVIR_GOLDEN_UPDATE=1 writes what the run gave into expected/ (for hand checking;
// never in CI).
//
// TAVIR_TEST_WRAPPER, when set, is a command prefix that every run goes through, such
// as "valgrind -q --error-exitcode=99 --leak-check=no". Its reports go to standard
// error, which must then stay empty; the screen is standard output and is compared
// as usual. TAVIR_TEST_BINARY, when set, names the program to run instead of the
// built tavir (a build that suits the wrapper, beside the same INSTR.SET).
//
// TAVIR_TEST_HOST=windows says that the program is a Windows one (tavir.exe through
// wine, say): its screen ends lines with CR LF, so the expected screen's LF become CR LF;
// @DIR@ is the run's folder as Windows names it (Z:\...); the wrapper keeps the
// runner's HOME, USER and WINE* variables. A case holding a file `not-on-windows` (its
// text says why) is left out there, one holding `only-on-windows` everywhere else.
// TAVIR_TEST_OUTPUTS=DIR keeps what each run wrote, as DIR/<case>/expected/files/.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/run_program.h"

namespace fs = std::filesystem;

namespace {

const char* const CONTROL_FILES[] = {"args",    "env", "alone", "not-on-windows", "only-on-windows",
                                     "expected"};

bool windowsHost() {
  const char* host = std::getenv("TAVIR_TEST_HOST");
  return host != nullptr && std::string(host) == "windows";
}

// The screen as a host writes it: lines end with CR LF on Windows (an expected screen
// that holds CR LF already, as a Windows case's may, stays as it is).
std::string screenOnHost(const std::string& screen) {
  if (!windowsHost()) return screen;
  std::string converted;
  for (std::size_t i = 0; i < screen.size(); ++i) {
    if (screen[i] == '\n' && (i == 0 || screen[i - 1] != '\r')) converted += '\r';
    converted += screen[i];
  }
  return converted;
}

// A folder as the program under test names it: on Windows through wine's drive Z:.
std::string folderOnHost(const std::string& folder) {
  if (!windowsHost()) return folder;
  std::string converted = "Z:" + folder;
  std::replace(converted.begin(), converted.end(), '/', '\\');
  return converted;
}

// What the wrapper itself needs from the runner's environment.
void addWrapperEnvironment(std::vector<std::string>& environment) {
  if (!windowsHost()) return;
  for (const char* name : {"HOME", "USER", "WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES"}) {
    if (const char* value = std::getenv(name))
      environment.push_back(std::string(name) + "=" + value);
  }
}

// Keeps the files a run wrote, for the checks that read them afterwards.
void keepOutputs(const std::string& caseName, const std::map<std::string, std::string>& files) {
  const char* outputs = std::getenv("TAVIR_TEST_OUTPUTS");
  if (outputs == nullptr || *outputs == '\0') return;
  fs::path folder = fs::path(outputs) / caseName / "expected" / "files";
  fs::remove_all(fs::path(outputs) / caseName);
  for (const auto& [name, bytes] : files) {
    fs::create_directories((folder / name).parent_path());
    writeFileBytes((folder / name).string(), bytes);
  }
}

bool isControlFile(const std::string& name) {
  return std::find(std::begin(CONTROL_FILES), std::end(CONTROL_FILES), name) !=
         std::end(CONTROL_FILES);
}

std::vector<std::string> splitArgs(const std::string& line) {
  std::vector<std::string> args;
  std::istringstream in(line);
  std::string word;
  while (in >> word) args.push_back(word == "\"\"" ? std::string() : word);
  return args;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

// Every regular file below `root`, by relative path.
std::map<std::string, std::string> filesBelow(const fs::path& root) {
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), root).string()] = readFileBytes(entry.path().string());
    }
  }
  return files;
}

// The cases that apply to this host: a case marked for the other one is left out, so
// that a run on either host skips nothing.
bool appliesHere(const fs::path& caseFolder) {
  return !fs::exists(caseFolder / (windowsHost() ? "not-on-windows" : "only-on-windows"));
}

std::vector<std::string> caseNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(TAVIR_GOLDEN_CASES)) {
    if (entry.is_directory() && appliesHere(entry.path()))
      names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The wrapper's first word, found along the test's own PATH when it holds no "/".
std::string wrapperProgram(const std::string& word) {
  if (word.find('/') != std::string::npos) return word;
  std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  for (std::string folder; std::getline(path, folder, ':');) {
    fs::path candidate = fs::path(folder.empty() ? "." : folder) / word;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return word;
}

// Runs the program, through TAVIR_TEST_WRAPPER when that is set; the wrapper's own
// reports would stand beside what the program writes to standard error, `ownErrors`.
ProgramRun runWrapped(const std::string& binary, const std::vector<std::string>& args,
                      const std::string& folder, const std::vector<std::string>& environment,
                      const std::string& ownErrors = "") {
  const char* wrapper = std::getenv("TAVIR_TEST_WRAPPER");
  std::vector<std::string> prefix = splitArgs(wrapper ? wrapper : "");
  if (prefix.empty()) return runProgram(binary, args, folder, environment);
  std::vector<std::string> all(prefix.begin() + 1, prefix.end());
  all.push_back(binary);
  all.insert(all.end(), args.begin(), args.end());
  ProgramRun run = runProgram(wrapperProgram(prefix[0]), all, folder, environment);
  EXPECT_EQ(ownErrors, run.errors) << "reports of " << prefix[0];
  return run;
}

std::string programUnderTest() {
  const char* chosen = std::getenv("TAVIR_TEST_BINARY");
  return chosen != nullptr && *chosen != '\0' ? chosen : TAVIR_BINARY;
}

class Golden : public testing::TestWithParam<std::string> {};

TEST_P(Golden, RunMatches) {
  const fs::path caseFolder = fs::path(TAVIR_GOLDEN_CASES) / GetParam();
  const std::string work = makeTemporaryFolder("tavir-golden-");
  ASSERT_FALSE(work.empty());
  const fs::path runFolder = fs::path(work) / "run";
  fs::create_directories(runFolder);

  std::map<std::string, std::string> inputs;
  for (const auto& entry : fs::directory_iterator(caseFolder)) {
    std::string name = entry.path().filename().string();
    if (isControlFile(name)) continue;
    fs::copy(entry.path(), runFolder / name,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
  inputs = filesBelow(runFolder);

  std::string binary = programUnderTest();
  if (fs::exists(caseFolder / "alone")) {
    fs::create_directories(fs::path(work) / "bin");
    binary =
        (fs::path(work) / "bin" / ("tavir" + fs::path(programUnderTest()).extension().string()))
            .string();
    fs::copy_file(programUnderTest(), binary);
  }
  std::vector<std::string> environment = {"PATH=/usr/bin:/bin"};
  addWrapperEnvironment(environment);
  std::istringstream envLines(readFileBytes((caseFolder / "env").string()));
  for (std::string line; std::getline(envLines, line);) {
    line = replaceAll(trimmed(line), "@DIR@", folderOnHost(runFolder.string()));
    if (line.empty()) continue;
    auto same = std::find_if(environment.begin(), environment.end(), [&](const std::string& e) {
      return e.substr(0, e.find('=')) == line.substr(0, line.find('='));
    });
    if (same != environment.end()) environment.erase(same);
    environment.push_back(line);
  }

  std::vector<std::string> args = splitArgs(readFileBytes((caseFolder / "args").string()));
  for (std::string& arg : args) arg = replaceAll(arg, "@DIR@", folderOnHost(runFolder.string()));
  const fs::path expected = caseFolder / "expected";
  const bool errorsExpected = fs::exists(expected / "stderr");
  const std::string wantErrors =
      errorsExpected ? readFileBytes((expected / "stderr").string()) : "";
  const bool updating = std::getenv("TAVIR_GOLDEN_UPDATE") != nullptr;
  ProgramRun run = runWrapped(binary, args, runFolder.string(), environment, wantErrors);
  std::map<std::string, std::string> left = filesBelow(runFolder);
  std::map<std::string, std::string> written;
  for (const auto& [name, bytes] : left) {
    auto input = inputs.find(name);
    if (input == inputs.end() || input->second != bytes) written[name] = bytes;
  }
  keepOutputs(GetParam(), written);

  if (updating) {
    fs::remove_all(expected);
    fs::create_directories(expected / "files");
    // Kept in the LF form of every host but Windows.
    writeFileBytes((expected / "screen").string(),
                   windowsHost() ? replaceAll(run.screen, "\r\n", "\n") : run.screen);
    writeFileBytes((expected / "status").string(), std::to_string(run.status) + "\n");
    if (!run.errors.empty()) {
      writeFileBytes((expected / "stderr").string(), run.errors);
    }
    for (const auto& [name, bytes] : written) {
      fs::create_directories((expected / "files" / name).parent_path());
      writeFileBytes((expected / "files" / name).string(), bytes);
    }
    fs::remove_all(work);
    return;
  }

  bool ok = true;
  std::string screenDiff =
      firstDifference(screenOnHost(readFileBytes((expected / "screen").string())), run.screen);
  if (!screenDiff.empty()) {
    ADD_FAILURE() << "screen: " << screenDiff;
    ok = false;
  }
  if (errorsExpected) {
    if (std::string d = firstDifference(wantErrors, run.errors); !d.empty()) {
      ADD_FAILURE() << "stderr: " << d;
      ok = false;
    }
  }
  int wantStatus = std::atoi(readFileBytes((expected / "status").string()).c_str());
  if (wantStatus != run.status) {
    ADD_FAILURE() << "status: expected " << wantStatus << ", got " << run.status
                  << "\nstderr: " << run.errors;
    ok = false;
  }
  std::map<std::string, std::string> want = inputs;
  for (const auto& [name, bytes] : filesBelow(expected / "files")) want[name] = bytes;
  for (const auto& [name, bytes] : want) {
    auto got = left.find(name);
    if (got == left.end()) {
      ADD_FAILURE() << "missing file " << name;
      ok = false;
    } else if (std::string d = firstDifference(bytes, got->second); !d.empty()) {
      ADD_FAILURE() << "file " << name << ": " << d;
      ok = false;
    }
  }
  for (const auto& [name, bytes] : left) {
    if (want.count(name) == 0) {
      ADD_FAILURE() << "unexpected file " << name;
      ok = false;
    }
  }
  if (ok) {
    fs::remove_all(work);
  } else {
    ADD_FAILURE() << "run folder kept: " << runFolder;
  }
}

// The example programs assemble without errors into their checked-in object files,
// with --strict too.
class Example : public testing::TestWithParam<std::string> {};

TEST_P(Example, AssemblesToItsObjectFile) {
  const fs::path examples = TAVIR_EXAMPLES;
  const std::string work = makeTemporaryFolder("tavir-example-");
  ASSERT_FALSE(work.empty());
  fs::copy_file(examples / (GetParam() + ".ASM"), fs::path(work) / (GetParam() + ".ASM"));
  std::vector<std::string> environment = {"PATH=/usr/bin:/bin"};
  addWrapperEnvironment(environment);
  ProgramRun run = runWrapped(programUnderTest(), {GetParam()}, work, environment);
  EXPECT_EQ(0, run.status);
  EXPECT_NE(std::string::npos, run.screen.find("Assembly complete -- no errors detected."))
      << run.screen;
  std::string want = readFileBytes((examples / "expected" / (GetParam() + ".OBJ")).string());
  std::string got = readFileBytes((fs::path(work) / (GetParam() + ".OBJ")).string());
  EXPECT_EQ("", firstDifference(want, got));
  keepOutputs("example-" + GetParam(), {{GetParam() + ".OBJ", got}});
  // A real program holds none of the traps that --strict reports: the same object.
  fs::remove(fs::path(work) / (GetParam() + ".OBJ"));
  ProgramRun strict = runWrapped(programUnderTest(), {GetParam(), "--strict"}, work, environment);
  EXPECT_EQ(run.screen, strict.screen);
  EXPECT_EQ(0, strict.status);
  EXPECT_EQ(
      "", firstDifference(want, readFileBytes((fs::path(work) / (GetParam() + ".OBJ")).string())));
  fs::remove_all(work);
}

std::vector<std::string> exampleNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(TAVIR_EXAMPLES)) {
    if (entry.path().extension() == ".ASM") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Programs, Example, testing::ValuesIn(exampleNames()));

INSTANTIATE_TEST_SUITE_P(Cases, Golden, testing::ValuesIn(caseNames()),
                         [](const testing::TestParamInfo<std::string>& param) {
                           std::string name = param.param;
                           for (char& c : name) {
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
