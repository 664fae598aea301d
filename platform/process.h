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
