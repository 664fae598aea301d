// The environment reader: the strings one at a time in their stored order, and the
// search path in them.
#pragma once

#include <string_view>

#include "base/fixed_text.h"

// The value of the environment variable named PATH, whole however long, as the
// environment holds it; empty when there is none. The name is compared without
// blanks and as the host compares names (environmentNamesIgnoreCase): a
// LIBRARY_PATH, MANPATH or XPATH never stands for it. The text stays valid until the
// environment is read again.
std::string_view readPathVariable();
// The same with the way of comparing the name given.
std::string_view readPathVariableNamed(bool nameInAnyCase);

// Takes the next folder of a search path list: the text before its next ";", which
// leaves the list with that ";". False once the list is empty, so a ";" at its end
// gives no further folder.
bool takePathFolder(std::string_view& list, std::string_view& folder);
// The file `name` in a folder of the list: the folder upper-cased and without blanks,
// a backslash unless it ends in one, then the name. False when that would not fit in
// a file name: such a folder holds nothing that a name could reach.
bool pathCandidate(std::string_view folder, std::string_view name, FileName& candidate);
