// The environment, one string at a time in its stored order, and the search path in it.
#pragma once

#include "base/fixed_text.h"

// The first string (the reader starts again), and each one after it.
FixedText<255> firstEnvironmentString();
FixedText<255> nextEnvironmentString();
// True once the string just returned was the last one.
bool endOfEnvironment();
// The search path list from the environment, upper-cased, without spaces, or empty.
FixedText<255> readPathVariable();
