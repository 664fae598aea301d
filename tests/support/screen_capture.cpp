/*
 * Replaces the console with two strings: writes append to one, with a bare LF as line end, and key
 * reads take from the front of the other.
 */
#include "tests/support/screen_capture.h"

#include "platform/console.h"

std::string capturedScreen;
std::string queuedKeys;

void setUpConsole() {}
void clearScreen() {}

int screenWrite(std::string_view text) {
  capturedScreen.append(text);
  return 0;
}

int screenLineEnd() {
  capturedScreen.push_back('\n');
  return 0;
}

int screenWriteLine(std::string_view text) {
  capturedScreen.append(text).push_back('\n');
  return 0;
}

int screenFlush() { return 0; }

bool keyboardAttached = true;  // the queued keys
bool keyWaiting() { return !queuedKeys.empty(); }

int readKey() {
  // With nothing queued, 13 comes back at once, so no test waits for a key.
  if (queuedKeys.empty()) return 13;
  int key = static_cast<unsigned char>(queuedKeys.front());
  queuedKeys.erase(0, 1);
  return key;
}
