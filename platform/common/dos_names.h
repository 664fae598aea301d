// DOS names as every host reads them: letters compared without case, "\" or "/"
// between folders, an optional drive, "*" and "?" as wildcards.
#pragma once

#include <string_view>

inline char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
bool equalIgnoringCase(std::string_view a, std::string_view b);
// The file's own name: the part after the last "\" or "/", or after a leading drive
// ("C:PROG" is PROG in the drive's current folder).
std::string_view lastComponent(std::string_view name);
// "*" matches any run of characters, dots included; "?" exactly one.
bool wildcardMatch(std::string_view pattern, std::string_view name);
