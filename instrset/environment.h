// The environment, one string at a time in its stored order, and the search path in it.
#pragma once

#include "base/fixed_text.h"

// The first string (the reader starts again), and each one after it.
FixedText<255> firstEnvironmentString();
FixedText<255> nextEnvironmentString();
// True once the string just returned was the last one.
bool endOfEnvironment();
// The search path list from the environment, upper-cased, without spaces, or empty:
// from the first string that holds "PATH=" anywhere, or, where the host says so
// (searchPathByName), from readPathVariableByName.
FixedText<255> readPathVariable();
// The same from the string whose name is PATH in any case: where the host sorts its
// variables and names them in any case (Windows puts "HOMEPATH=" before "Path="), the
// first rule would take the wrong one.
FixedText<255> readPathVariableByName();
