// Every file name of a run, derived from the source name in one place.
#pragma once

#include <string_view>

#include "base/fixed_text.h"

// Completes the source name and derives every other name that the command line left
// empty: the error listing, work file, temporary listing, label listing, hex dump,
// binary image and object file.
void deriveFileNames();
