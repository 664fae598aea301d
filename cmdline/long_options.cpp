#include "cmdline/long_options.h"

#include "base/diagnostics.h"
#include "cmdline/file_names.h"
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

int takeLongOption(int index, const LongOption* options, std::size_t count) {
  std::string_view parameter = parameterText(index);
  for (std::size_t k = 0; k < count; ++k) {
    const LongOption& option = options[k];
    if (option.value == nullptr) {
      if (parameter != option.name) continue;
      *option.flag = true;
      return 1;
    }
    if (parameter.substr(0, option.name.size()) != option.name) continue;
    std::string_view rest = parameter.substr(option.name.size());
    int taken = 1;
    if (rest.empty() && index < parameterCount()) {
      rest = parameterText(index + 1);
      taken = 2;
    } else if (!rest.empty() && rest[0] == '=') {
      rest.remove_prefix(1);
    } else if (!rest.empty()) {
      continue;  // another name that begins with this one
    }
    if (rest.empty()) return 0;
    storeFileName(*option.value, rest);  // refused when it would be cut
    if (option.flag != nullptr) *option.flag = true;
    return taken;
  }
  return 0;
}
