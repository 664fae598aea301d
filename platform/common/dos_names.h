// DOS names as every host reads them: letters compared without case, "\" or "/"
// between folders, an optional drive, "*" and "?" as wildcards.
#pragma once

#include <cstddef>
#include <string_view>

inline char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
inline bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}
// The file's own name: the part after the last "\" or "/", or after a leading drive
// ("C:PROG" is PROG in the drive's current folder).
std::string_view lastComponent(std::string_view name);
// "*" matches any run of characters, dots included; "?" exactly one.
bool wildcardMatch(std::string_view pattern, std::string_view name);
