/*
 * Compares parameters with option names by exact, case-sensitive text: one scan answers the first
 * --help or --version, and a table search sets the flag of a named option.
 */
#include "cmdline/long_options.h"

#include "base/diagnostics.h"
#include "platform/process.h"

bool isLongOption(std::string_view parameter) {
  // A bare "--" has size 2 and does not count.
  return parameter.size() > 2 && parameter.substr(0, 2) == "--";
}

bool answerInformationOption(const ProgramDescription& program) {
  for (int i = 1; i <= parameterCount(); ++i) {
    std::string_view p = parameterText(i);
    if (p == "--help") {
      for (std::size_t k = 0; k < program.helpLines; ++k) screenLine(program.help[k]);
      return true;
    }
    if (p == "--version") {
      screenText(program.name);
      screenText(" ");
      screenLine(program.version);
      return true;
    }
  }
  return false;
}

bool takeLongOption(std::string_view parameter, const LongOption* options, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) {
    if (parameter == options[k].name) {
      *options[k].flag = true;
      return true;
    }
  }
  // No flag has changed here, so the caller can still treat the word otherwise.
  return false;
}
