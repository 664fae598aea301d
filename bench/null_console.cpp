// The benchmarks' console: the screen swallows everything and no key is ever waiting.
#include "platform/console.h"

void setUpConsole() {}
void clearScreen() {}
int screenWrite(std::string_view) { return 0; }
int screenLineEnd() { return 0; }
int screenWriteLine(std::string_view) { return 0; }
int screenFlush() { return 0; }
bool keyboardAttached = false;
bool keyWaiting() { return false; }
int readKey() { return 13; }
