#include "instrset/environment.h"

#include "base/assembler_state.h"
#include "base/text_helpers.h"
#include "platform/process.h"

namespace {

FixedText<255> takeEnvironmentString() {
  std::string_view text;
  FixedText<255> result{};
  if (environmentString(state.environment.position, text)) setText(result, text);
  ++state.environment.position;
  std::string_view unused;
  state.environment.ended = !environmentString(state.environment.position, unused);
  return result;
}

// The first string (the reader starts again), and each one after it.
FixedText<255> firstEnvironmentString() {
  state.environment.position = 0;
  return takeEnvironmentString();
}

FixedText<255> nextEnvironmentString() { return takeEnvironmentString(); }

// True once the string just returned was the last one.
bool endOfEnvironment() { return state.environment.ended; }

}  // namespace

// The string whose name is PATH: exactly so where names keep their case (POSIX),
// in any case where they do not (Windows, which spells it "Path" and sorts
// "HOMEPATH=" before it). Blanks are removed before the name is read, and the list is
// upper-cased.
FixedText<255> readPathVariableNamed(bool nameInAnyCase) {
  FixedText<255> s = firstEnvironmentString();
  for (;;) {
    removeBlanks(s);
    std::string_view name = textView(s).substr(0, 5);
    if ((nameInAnyCase ? textView(upperCase(name)) : name) == "PATH=")
      return upperCase(textView(s).substr(5));
    if (endOfEnvironment()) return FixedText<255>{};
    s = nextEnvironmentString();
  }
}

FixedText<255> readPathVariable() { return readPathVariableNamed(environmentNamesIgnoreCase()); }
