// The unit tests' console: what the program writes to the screen is kept in
// `capturedScreen`, and keys can be queued for the abort prompt.
#pragma once

#include <string>

extern std::string capturedScreen;
extern std::string queuedKeys;  // read by keyWaiting and readKey
