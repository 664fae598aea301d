// The environment reader: the strings one at a time in their stored order, and the
// search path in them.
#pragma once

#include "base/fixed_text.h"

// The search path list from the environment, upper-cased, without spaces, or empty:
// from the first string that holds "PATH=" anywhere, or, where the host says so
// (searchPathByName), from readPathVariableByName.
FixedText<255> readPathVariable();
// The same from the string whose name is PATH in any case: where the host sorts its
// variables and names them in any case (Windows puts "HOMEPATH=" before "Path="), the
// first rule would take the wrong one.
FixedText<255> readPathVariableByName();
