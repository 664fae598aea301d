#include "instrset/environment.h"

#include "base/assembler_state.h"
#include "base/text_helpers.h"
#include "platform/process.h"

namespace {

FixedText<255> takeEnvironmentString() {
  std::string_view text;
  FixedText<255> result{};
  if (environmentString(state.environmentPosition, text)) setText(result, text);
  ++state.environmentPosition;
  std::string_view unused;
  state.environmentEnded = !environmentString(state.environmentPosition, unused);
  return result;
}

// The first string (the reader starts again), and each one after it.
FixedText<255> firstEnvironmentString() {
  state.environmentPosition = 0;
  return takeEnvironmentString();
}

FixedText<255> nextEnvironmentString() { return takeEnvironmentString(); }

// True once the string just returned was the last one.
bool endOfEnvironment() { return state.environmentEnded; }

// A string without its spaces, upper-cased: the form the search looks at.
FixedText<255> normalised(FixedText<255> s) {
  removeBlanks(s);
  return upperCase(textView(s));
}

}  // namespace

FixedText<255> readPathVariableByName() {
  FixedText<255> s = normalised(firstEnvironmentString());
  for (;;) {
    if (textView(s).starts_with("PATH=")) return makeText<255>(textView(s).substr(5));
    if (endOfEnvironment()) return FixedText<255>{};
    s = normalised(nextEnvironmentString());
  }
}

// Quirk: the first string that holds "PATH=" anywhere is taken, so an XPATH= before
// PATH wins; in the environment's first string the list starts after its fifth
// character, in a later one the text before "PATH=" stays in front of the list.
FixedText<255> readPathVariable() {
  if (searchPathByName()) return readPathVariableByName();
  FixedText<255> s = normalised(firstEnvironmentString());
  std::size_t at = textView(s).find("PATH=");
  if (at != std::string_view::npos) return makeText<255>(textView(s).substr(5));
  while (!endOfEnvironment()) {
    s = normalised(nextEnvironmentString());
    at = textView(s).find("PATH=");
    if (at != std::string_view::npos) {
      FixedText<255> rest = makeText<255>(textView(s).substr(0, at));
      appendText(rest, textView(s).substr(at + 5));
      return rest;
    }
  }
  return FixedText<255>{};
}
