// tavir-dis: from an image and an instruction set to a source that the assembler
// turns back into the same bytes.
#pragma once

// Exit statuses.
constexpr int DIS_DONE = 0;
constexpr int DIS_USAGE = 1;      // a bad command line
constexpr int DIS_BAD_IMAGE = 2;  // the image cannot be read, is too large or is bad
constexpr int DIS_BAD_SET = 3;    // the set cannot be read, or cannot write the image
constexpr int DIS_NO_OUTPUT = 4;  // the source cannot be written

// Runs on the process's parameters (setProcessArguments) and gives the exit status.
int runDisassembler();
