// The second phase: the label listing, the unresolved-label check and error gate,
// then the work file and the object outputs.
#pragma once

// Writes the label listing (-L) and reports every label never defined; with errors
// counted, prints their count and ends the run through abortAssembly. Otherwise
// writes the work file (-W), the object file, the hex dump (-H) and the image (-B).
void finishAssembly();
