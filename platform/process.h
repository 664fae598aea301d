// The process: its parameters, its environment, its exit handler and its end.
#pragma once

#include <cstddef>
#include <string_view>

void setProcessArguments(int argc, char** argv);
int parameterCount();
std::string_view parameterText(int index);  // 1 to parameterCount()

// The environment strings in their stored order, each whole, however long (a search
// path of a real machine is often longer than a DOS line). On a POSIX host a PATH
// whose value holds no ";" is delivered with every ":" as ";". Returns false past the
// last string. The text stays valid until the next call.
bool environmentString(std::size_t index, std::string_view& text);

// True where environment names are the same in any letter case (Windows spells PATH
// "Path"), false where they keep their case (POSIX).
bool environmentNamesIgnoreCase();

// The folder that holds the running executable, with a trailing "/" (or a backslash
// on Windows); empty if unknown.
std::string_view executableFolder();

using ExitHandler = void (*)();
// Installs a handler that runs when the process ends; gives the one it replaces.
ExitHandler installExitHandler(ExitHandler handler);

// Runs the installed exit handler chain, flushes the screen and ends the process (on a
// terminal its mode is restored).
[[noreturn]] void endProcess(int status);

// ---- The end by a signal ------------------------------------------------------------
// A signal that ends the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGPIPE; on
// Windows Ctrl-C, Ctrl-Break or the console's closing) restores the terminal, removes
// every output that this run created as a plain file (platform/files.h) and has not
// declared kept, and ends the process with the signal's own status. A file is removed
// only while its name still leads to the plain file that the run created: a device, a
// FIFO or a link named as an output, or another file put in its place, stays.
// The output created by this name (spelt as it was at its create) is whole, or gone:
// a signal leaves it.
void keepOnSignal(std::string_view name);
