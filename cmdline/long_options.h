// Long options ("--name"), this program's own namespace beside the DOS switches: a
// program built here describes itself once, and its --help and --version are
// answered in the GNU way (on standard output, exit status 0) before anything else.
// Every other long option sets a flag wherever it stands among the parameters.
#pragma once

#include <cstddef>
#include <string_view>

struct LongOption {
  std::string_view name;  // with its "--"
  bool* flag;
};

struct ProgramDescription {
  std::string_view name;     // as --version names it
  std::string_view version;  // the project's version
  const char* const* help;   // the lines of --help
  std::size_t helpLines;
};

// When a parameter is --help or --version (the first one counts), writes the help
// or the version line to the screen and gives true; the caller then ends the run.
bool answerInformationOption(const ProgramDescription& program);
// True when the parameter is written as a long option: "--" and a name.
bool isLongOption(std::string_view parameter);
// Sets the flag of the option of that name; false for a name none of them has.
bool takeLongOption(std::string_view parameter, const LongOption* options, std::size_t count);
