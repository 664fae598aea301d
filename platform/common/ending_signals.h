// What the end by a signal shares between hosts: the outputs that this run created,
// which the host's handler removes with async-signal-safe calls alone
// (platform/<host>/signals.cpp).
#pragma once

#include <string>
#include <string_view>

#include "platform/common/host_files.h"

// Puts the host's handler in place once (later calls do nothing); the console hands
// over what gives the terminal back its mode and colours, which the handler calls
// first. Signals that the process was started with ignored stay ignored.
void catchEndingSignals(void (*restoreConsole)() = nullptr);

// POSIX hosts (Windows has no stop signal): at a stop (Ctrl-Z, SIGTSTP) the console's
// restore gives the terminal back its mode and colours, and at SIGCONT its resume
// takes them again. Both are async-signal-safe. Put in place once; a SIGTSTP ignored
// from the start stays ignored.
void catchStopSignals(void (*restoreConsole)(), void (*resumeConsole)());

// At the start of the process: a write past the file-size limit fails as on a full
// disk, instead of ending the process (SIGXFSZ on a POSIX host; nothing on Windows).
void failWritesPastFileSizeLimit();

// Before the create of an output at `path` that will be a plain file (one that is,
// or a name not yet taken), holds the ending signals, so that no signal comes between
// the output's start and its mark (on Windows the handler's thread waits); true when
// it did. An output that is a device, a FIFO or a link is never marked, and its
// create (which may wait for a reader) is not held.
bool holdEndingSignalsToCreate(const std::string& path);
// After that create: marks the output's record (null when the create failed), when it
// was created as a plain file, for removal by a signal until it is declared kept by
// its name; then lets the signals come.
struct OutputRecord;
void markCreatedOutputAndRelease(OutputRecord* created);

// Removes every marked output that is still the plain file that was created. Safe in
// a signal handler.
void removeMarkedFiles();

// ---- Supplied by the host (platform/<host>/signals.cpp) ----------------------------
void holdEndingSignals();
void releaseEndingSignals();
// True when `path` names no entry at all (not even a link that leads nowhere).
bool hostNoEntry(const char* path);
// The identity of the plain file that `path` itself names (not through a link);
// false for anything else. Safe in a signal handler.
bool hostPlainFileIdentity(const char* path, FileIdentity& identity);
// Removes the file at `path` if it is still the plain file `identity`. Safe in a
// signal handler.
void hostRemoveIfStill(const char* path, const FileIdentity& identity);
