// The command line: switches with optional output names, and the two files the first
// phase writes into.
#pragma once

// Reads the parameters into the switches and file names, prints the usage text or
// parameter errors where they apply, and creates the temporary listing (-W) and the
// error listing (-E). Leaves the source name empty when no source was named.
void parseCommandLine();
// Answers --help or --version, wherever it stands; true when one was there (the run
// then ends with nothing else written).
bool answerHelpOrVersion();
