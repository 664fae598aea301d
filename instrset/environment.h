// The environment reader: the strings one at a time in their stored order, and the
// search path in them.
#pragma once

#include "base/fixed_text.h"

// The search path list from the environment, upper-cased, without spaces, or empty.
FixedText<255> readPathVariable();
