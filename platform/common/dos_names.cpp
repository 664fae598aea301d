#include "platform/common/dos_names.h"

#include <cstddef>

std::string_view lastComponent(std::string_view name) {
  for (std::size_t i = name.size(); i > 0; --i)
    if (name[i - 1] == '/' || name[i - 1] == '\\') return name.substr(i);
  bool drive = name.size() >= 2 && name[1] == ':' &&
               ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  return drive ? name.substr(2) : name;
}

// The latest star first takes nothing, then one character more at each mismatch, and matching
// resumes after it: "*.C" on "A.B.C" fails at B, and the star grows until it holds "A.B".
bool wildcardMatch(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t starAt = std::string_view::npos, resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
      ++p;
      ++n;
    } else if (starAt != std::string_view::npos) {
      p = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Pattern left over needs characters the name lacks: "A?" fails on "A".
  return p == pattern.size();
}
