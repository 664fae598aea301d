// What the console shares between hosts: the screen's buffer. Each host supplies
// the raw operations declared here.
#pragma once

#include <cstddef>
#include <string_view>

// Makes sure that what is buffered reaches the screen when the process ends.
void flushScreenAtExit();

// True when the user asked for no colour: NO_COLOR set and not empty (no-color.org).
bool coloursRefused();

// ---- Supplied by the host --------------------------------------------------------
// Writes every byte to the screen; false when it cannot.
bool hostScreenWrite(const char* bytes, std::size_t count);
// True when a person watches the screen (a terminal or console, not a file or pipe):
// each line is then shown as soon as it is finished.
bool hostScreenIsInteractive();
// The bytes that end a line on this host's screen.
std::string_view hostScreenLineEnd();
