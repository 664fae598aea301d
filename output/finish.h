// The second phase: the label listing, the unresolved-label check and error gate,
// then the work file and the object outputs.
#pragma once

void finishAssembly();
void openObjectFile();
