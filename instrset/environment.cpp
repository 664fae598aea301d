#include "instrset/environment.h"

#include "base/assembler_state.h"
#include "base/text_helpers.h"
#include "platform/process.h"

namespace {

// The string at the cursor, which moves on to the next; empty past the last.
std::string_view takeEnvironmentString() {
  std::string_view text;
  if (!environmentString(state.environment.position, text)) text = {};
  ++state.environment.position;
  return text;
}

// The first string: the reader starts again.
std::string_view firstEnvironmentString() {
  state.environment.position = 0;
  return takeEnvironmentString();
}

// True once the string just taken was the last one. Asked before the string is used,
// since asking reads the environment again.
bool endOfEnvironment() {
  std::string_view unused;
  return !environmentString(state.environment.position, unused);
}

// Where the value of a PATH string begins: past the first five characters other than
// blanks, when they are "PATH="; 0 when they are not.
std::size_t pathValueStart(std::string_view s, bool nameInAnyCase) {
  static constexpr std::string_view NAME = "PATH=";
  std::size_t matched = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == ' ') continue;
    char c = nameInAnyCase ? upperCaseChar(s[i]) : s[i];
    if (c != NAME[matched]) return 0;
    if (++matched == NAME.size()) return i + 1;
  }
  return 0;
}

}  // namespace

// The string whose name is PATH: exactly so where names keep their case (POSIX),
// in any case where they do not (Windows, which spells it "Path" and sorts
// "HOMEPATH=" before it).
std::string_view readPathVariableNamed(bool nameInAnyCase) {
  std::string_view s = firstEnvironmentString();
  for (;;) {
    std::size_t start = pathValueStart(s, nameInAnyCase);
    if (start != 0) return s.substr(start);
    if (endOfEnvironment()) return {};
    s = takeEnvironmentString();
  }
}

std::string_view readPathVariable() { return readPathVariableNamed(environmentNamesIgnoreCase()); }

bool takePathFolder(std::string_view& list, std::string_view& folder) {
  if (list.empty()) return false;
  std::size_t semicolon = list.find(';');
  folder = list.substr(0, semicolon);
  list = semicolon == std::string_view::npos ? std::string_view{} : list.substr(semicolon + 1);
  return true;
}

bool pathCandidate(std::string_view folder, std::string_view name, FileName& candidate) {
  clearText(candidate);
  std::size_t length = 0;
  for (char c : folder) {
    if (c == ' ') continue;
    if (length == MAX_FILE_NAME) return false;
    candidate.bytes[length++] = upperCaseChar(c);
  }
  candidate.length = static_cast<uint16_t>(length);
  bool backslash = length != 0 && candidate.bytes[length - 1] == '\\';
  if (length + (backslash ? 0 : 1) + name.size() > MAX_FILE_NAME) return false;
  if (!backslash) appendChar(candidate, '\\');
  appendText(candidate, name);
  return true;
}
