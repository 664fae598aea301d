// The command line: switches with optional output names.
#pragma once

// Reads the parameters into the switches and file names, and prints the usage text or
// parameter errors where they apply; creates nothing. Leaves the source name empty
// when no source was named.
void parseCommandLine();
// Answers --help or --version, wherever it stands; true when one was there (the run
// then ends with nothing else written).
bool answerHelpOrVersion();
