// Run control: the abort key, the abort road out and the exit handler that closes the
// listings when a failed file operation ends the run in the middle.
#pragma once

#include "platform/console.h"

// After a key, asks "Abort assembly(Y/N)?" and returns only when the user chose to go
// on.
void askIfKeyWaiting();
// Polls the keyboard, where there is one: it runs for every line.
inline void checkAbortKey() {
  if (keyboardAttached) askIfKeyWaiting();
}
// Closes the open files, leaves the temporary listing under the work file's name
// (with -W) and ends the process.
[[noreturn]] void abortAssembly();
// Start values of a run: console set up, closeOnExit installed, counters 0, names
// empty, flags false, indexes empty, every sub-record of the state reset. The tables
// are left alone: the counters say what is valid.
void initialiseState();
// Runs when the process ends other than through abortAssembly.
void closeOnExit();
void installCloseOnExit();

// The error listing keeps its reports on every way out but a signal, which cannot
// hand over what is buffered for it: until it is closed a signal removes it, as every
// output it creates, rather than leave a listing of fewer reports than the run made.
void errorListingClosed();

// A run that ends through the abort road, or with errors counted, reports failure to
// its caller; screen and files are the same either way.
constexpr int FAILURE_STATUS = 1;
