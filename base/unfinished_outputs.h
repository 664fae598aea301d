// The outputs that a run may leave unfinished, and their removal on every way out.
#pragma once

#include <cstdint>

// The outputs that a run may leave unfinished. Each is marked when it has been created
// and cleared once it is whole (closed, or for the temporary listing, gone); a run
// that ends with one still marked removes it, so that no truncated object file, hex
// dump, image, listing or temporary listing is left looking valid. The error listing
// is a report, not an output: it keeps what was written to it.
enum UnfinishedOutput : uint8_t {
  TEMPORARY_LISTING = 1,
  WORK_FILE = 2,
  LABEL_LISTING = 4,
  OBJECT_FILE = 8,
  HEX_DUMP = 16,
  BINARY_IMAGE = 32,
};
// The file layer keeps the list (platform/files.h: markUnfinished), with each
// output's host path; the bits here say which handles to close.
void outputStarted(UnfinishedOutput output);
// From here on a signal leaves the output, too.
void outputFinished(UnfinishedOutput output);
// Removes the one output, if still marked (a failure to remove it changes nothing):
// only a plain file, and never one that is the error listing's file as well.
void removeUnfinishedOutput(UnfinishedOutput output);
// Closes the handles of the unfinished outputs and removes them all: the run is
// ending, so a close that fails changes nothing either.
void removeUnfinishedOutputs();
