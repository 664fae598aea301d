// Long options ("--name"), this program's own namespace beside the DOS switches: a
// program built here describes itself once, and its --help and --version are
// answered in the GNU way (on standard output, exit status 0) before anything else.
// Every other long option sets a flag, or takes a value ("--name=VALUE" or "--name
// VALUE"), wherever it stands among the parameters.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/fixed_text.h"

struct LongOption {
  std::string_view name;  // with its "--"
  bool* flag;             // set when the option is given; may be null for a value
  FileName* value;        // an option that takes a file name; null for a flag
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
// Takes the long option that is parameter `index`: sets its flag or stores its value.
// Gives how many parameters it takes (2 when its value is the next one); 0 for a name
// none of the options has, or an option whose value is missing or empty.
int takeLongOption(int index, const LongOption* options, std::size_t count);
