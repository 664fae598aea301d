// The text console: a screen to write on and a keyboard to poll.
#pragma once

#include <string_view>

// Silences the speaker, sets the 80 x 25 window and grey on black. On a terminal it
// also puts the keyboard into raw, non-blocking mode until the process ends.
void setUpConsole();
void clearScreen();  // and home the cursor

// Screen writes give a result code (0, or 101 when the screen cannot be written).
int screenWrite(std::string_view text);
int screenLineEnd();
int screenWriteLine(std::string_view text);  // the text and a line end
int screenFlush();

bool keyWaiting();  // never waits
// False once the console knows that no key can ever arrive (no keyboard), so that the
// poll on every line is one test of this flag; true until then.
extern bool keyboardAttached;
// Waits for one key; a keyboard that goes away answers Enter (13).
int readKey();
