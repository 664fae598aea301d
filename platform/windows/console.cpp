// The console on a Windows host: the screen is the standard output handle, written
// as bytes with CR LF line ends; the keyboard is read only when standard input is a
// console (a file or NUL redirected to it gives no keys).
#include "platform/console.h"
#include "platform/common/ending_signals.h"
#include "platform/common/screen.h"

#include <windows.h>

#include <cstdlib>

namespace {

constexpr int ENTER = 13;
constexpr WORD GREY_ON_BLACK = 7;
// Peeking at the console's input is slow (the more under wine): once per line of
// a big source would cost more than the assembly.
constexpr ULONGLONG POLL_INTERVAL_MS = 5;

HANDLE screenHandle() { return GetStdHandle(STD_OUTPUT_HANDLE); }
HANDLE keyboardHandle() { return GetStdHandle(STD_INPUT_HANDLE); }

// Whether standard output is a console, asked once.
int screenIsConsole = -1;
bool keyboardIsConsole = false;
ULONGLONG lastPoll = 0;
bool polledOnce = false;

// The console's own colours, given back when the process ends; the run's colour is
// grey on black unless the user asked for none (NO_COLOR).
WORD originalAttributes = GREY_ON_BLACK;
WORD runAttributes = GREY_ON_BLACK;

void restoreColours() {
  screenFlush();
  SetConsoleTextAttribute(GetStdHandle(STD_OUTPUT_HANDLE), originalAttributes);
}

// At Ctrl-C, on the handler's own thread: the colours alone, since what the screen
// buffer holds belongs to the run's thread.
void restoreColoursAtSignal() {
  SetConsoleTextAttribute(GetStdHandle(STD_OUTPUT_HANDLE), originalAttributes);
}

bool screenConsole() {
  DWORD mode;
  if (screenIsConsole < 0) screenIsConsole = GetConsoleMode(screenHandle(), &mode) ? 1 : 0;
  return screenIsConsole == 1;
}

bool isKeyPress(const INPUT_RECORD& record) {
  return record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
         record.Event.KeyEvent.uChar.AsciiChar != 0;
}

// True when a key press waits at the head of the input; other events (key releases,
// shift keys alone, the mouse, window changes) are taken out of the way.
bool keyPressWaiting() {
  INPUT_RECORD record;
  DWORD count = 0;
  while (PeekConsoleInputA(keyboardHandle(), &record, 1, &count) && count == 1) {
    if (isKeyPress(record)) return true;
    if (!ReadConsoleInputA(keyboardHandle(), &record, 1, &count)) return false;
  }
  return false;
}

}  // namespace

// ---- What the shared screen buffer asks of the host --------------------------------

bool hostScreenWrite(const char* bytes, std::size_t count) {
  while (count > 0) {
    DWORD n = 0;
    if (!WriteFile(screenHandle(), bytes, static_cast<DWORD>(count), &n, nullptr) || n == 0)
      return false;
    bytes += n;
    count -= n;
  }
  return true;
}

bool hostScreenIsInteractive() { return screenConsole(); }

std::string_view hostScreenLineEnd() { return "\r\n"; }

// ---- The console -------------------------------------------------------------------

void setUpConsole() {
  flushScreenAtExit();
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (screenConsole() && GetConsoleScreenBufferInfo(screenHandle(), &info)) {
    originalAttributes = info.wAttributes;
    runAttributes = coloursRefused() ? originalAttributes : GREY_ON_BLACK;
    if (runAttributes != originalAttributes) {
      SetConsoleTextAttribute(screenHandle(), runAttributes);
      std::atexit(restoreColours);
      catchEndingSignals(restoreColoursAtSignal);
    }
  }
  DWORD mode;
  keyboardIsConsole = GetConsoleMode(keyboardHandle(), &mode) != 0;
  keyboardAttached = keyboardIsConsole;
}

void clearScreen() {
  if (!screenConsole()) return;
  screenFlush();
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(screenHandle(), &info)) return;
  DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  COORD home = {0, 0};
  DWORD done;
  FillConsoleOutputCharacterA(screenHandle(), ' ', cells, home, &done);
  FillConsoleOutputAttribute(screenHandle(), runAttributes, cells, home, &done);
  SetConsoleCursorPosition(screenHandle(), home);
}

bool keyboardAttached = true;

bool keyWaiting() {
  if (!keyboardIsConsole) return false;
  ULONGLONG now = GetTickCount64();
  if (polledOnce && now - lastPoll < POLL_INTERVAL_MS) return false;
  polledOnce = true;
  lastPoll = now;
  return keyPressWaiting();
}

int readKey() {
  screenFlush();
  if (!keyboardIsConsole) return ENTER;
  INPUT_RECORD record;
  DWORD count = 0;
  for (;;) {
    if (!ReadConsoleInputA(keyboardHandle(), &record, 1, &count) || count != 1) return ENTER;
    if (isKeyPress(record))
      return static_cast<unsigned char>(record.Event.KeyEvent.uChar.AsciiChar);
  }
}
