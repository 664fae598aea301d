// The environment reader: the strings one at a time in their stored order, and the
// search path in them.
#pragma once

#include "base/fixed_text.h"

// The search path list from the environment variable named PATH, upper-cased, without
// spaces, or empty. The name is compared as the host compares names
// (environmentNamesIgnoreCase): a LIBRARY_PATH, MANPATH or XPATH never stands for it.
FixedText<255> readPathVariable();
// The same with the way of comparing the name given.
FixedText<255> readPathVariableNamed(bool nameInAnyCase);
