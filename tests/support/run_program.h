// Test support: running the built program in a folder and taking what it wrote.
#pragma once

#include <string>
#include <vector>

#include "tests/support/temporary_folder.h"

struct ProgramRun {
  int status = -1;     // exit status, or 128 + signal
  std::string screen;  // standard output
  std::string errors;  // standard error
};

// Runs `binary` with `args` in `folder`, standard input from /dev/null, with exactly
// the environment `environment` (NAME=VALUE strings).
ProgramRun runProgram(const std::string& binary, const std::vector<std::string>& args,
                      const std::string& folder, const std::vector<std::string>& environment);

std::string readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::string& bytes);
// CR, LF, tabs and bytes outside printable ASCII made visible.
std::string visible(const std::string& bytes);
// Where two texts first differ, shown with some context; empty when equal.
std::string firstDifference(const std::string& expected, const std::string& actual);
