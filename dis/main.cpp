/*
 * Hands the command line to the disassembler and ends the process with its status.
 */
#include "dis/dis_run.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  setProcessArguments(argc, argv);
  endProcess(runDisassembler());
}
