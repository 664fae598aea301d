// What the end by a signal shares between hosts: the marked files, which the host's
// handler removes with async-signal-safe calls alone (platform/<host>/signals.cpp).
#pragma once

#include "platform/common/host_files.h"

// Puts the host's handler in place once (later calls do nothing); the console hands
// over what gives the terminal back its mode and colours, which the handler calls
// first. Signals that the process was started with ignored stay ignored.
void catchEndingSignals(void (*restoreConsole)() = nullptr);

// Removes every marked file that is still the plain file it was when it was marked.
// Safe in a signal handler.
void removeMarkedFiles();

// ---- Supplied by the host (platform/<host>/signals.cpp) ----------------------------
// The identity of the plain file that `path` itself names (not through a link);
// false for anything else. Safe in a signal handler.
bool hostPlainFileIdentity(const char* path, FileIdentity& identity);
// Removes the file at `path` if it is still the plain file `identity`. Safe in a
// signal handler.
void hostRemoveIfStill(const char* path, const FileIdentity& identity);
