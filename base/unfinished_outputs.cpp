#include "base/unfinished_outputs.h"

#include "base/assembler_state.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {

const FileName& unfinishedOutputName(UnfinishedOutput output) {
  switch (output) {
    case TEMPORARY_LISTING: return state.listingFileName;
    case WORK_FILE: return state.workFileName;
    case LABEL_LISTING: return state.labelFileName;
    case OBJECT_FILE: return state.objectFileName;
    case HEX_DUMP: return state.hexDumpFileName;
    case BINARY_IMAGE: break;
  }
  return state.binaryFileName;
}

}  // namespace

void outputStarted(UnfinishedOutput output) {
  state.exitRoad.unfinishedOutputs |= output;
  markUnfinished(textView(unfinishedOutputName(output)));
}

void outputFinished(UnfinishedOutput output) {
  state.exitRoad.unfinishedOutputs &= static_cast<uint8_t>(~output);
  markFinished(textView(unfinishedOutputName(output)));
  keepOnSignal(textView(unfinishedOutputName(output)));
}

void removeUnfinishedOutput(UnfinishedOutput output) {
  if ((state.exitRoad.unfinishedOutputs & output) == 0) return;
  state.exitRoad.unfinishedOutputs &= static_cast<uint8_t>(~output);
  removeIfUnfinished(textView(unfinishedOutputName(output)));
}

void removeUnfinishedOutputs() {
  uint8_t unfinished = state.exitRoad.unfinishedOutputs;
  if (unfinished == 0) return;
  // The image's handle is its writer's own and closed there.
  if (unfinished & TEMPORARY_LISTING) closeTextOutput(state.listingFile);
  if (unfinished & WORK_FILE) closeTextOutput(state.workFile);
  if (unfinished & TEMPORARY_LISTING) closeTextInput(state.temporaryListing);
  if (unfinished & LABEL_LISTING) closeTextOutput(state.labelFile);
  if (unfinished & OBJECT_FILE) closeTextOutput(state.objectFile);
  if (unfinished & HEX_DUMP) closeTextOutput(state.hexDumpFile);
  const UnfinishedOutput outputs[] = {TEMPORARY_LISTING, WORK_FILE, LABEL_LISTING,
                                      OBJECT_FILE,       HEX_DUMP,  BINARY_IMAGE};
  for (UnfinishedOutput output : outputs) removeUnfinishedOutput(output);
}
