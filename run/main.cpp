/*
 * Hands over the arguments, then starts the run.
 */
#include "platform/process.h"
#include "run/run_sequence.h"

int main(int argc, char** argv) {
  setProcessArguments(argc, argv);
  // Never returns: endProcess sets the exit status.
  runAssembler();
}
