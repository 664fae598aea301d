// The outputs that a signal removes: the file table's records of the run's outputs
// (platform/common/file_slots.h), each armed once the plain file that the run created
// is known, with that file's identity. The handler only reads the records; `armed` is
// set last and cleared first, so that it never sees a record half written.
#include "platform/common/ending_signals.h"

#include <atomic>
#include <cstring>

#include "platform/common/file_slots.h"
#include "platform/process.h"

namespace {

static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the marks");

// Arms the record of the output just created, when it was created as a plain file.
void markCreatedOutput(OutputRecord& record) {
  // A path too long for the record is not kept there: a signal leaves that file.
  if (record.path[0] == '\0') return;
  FileIdentity identity{};
  if (!hostPlainFileIdentity(record.path, identity)) return;
  // Created again: the new file takes the old one's place.
  for (OutputRecord& other : outputRecords)
    if (&other != &record && other.armed.load() == 1 && std::strcmp(other.path, record.path) == 0)
      other.armed.store(0);
  record.identity = identity;
  record.identified = true;
  record.armed.store(1);
}

}  // namespace

bool holdEndingSignalsToCreate(const std::string& path) {
  FileIdentity identity{};
  if (!hostNoEntry(path.c_str()) && !hostPlainFileIdentity(path.c_str(), identity)) return false;
  catchEndingSignals();
  holdEndingSignals();
  return true;
}

void markCreatedOutputAndRelease(OutputRecord* created) {
  if (created != nullptr) markCreatedOutput(*created);
  releaseEndingSignals();
}

void keepOnSignal(std::string_view name) {
  for (OutputRecord& record : outputRecords)
    if (record.armed.load() == 1 && record.name == name) record.armed.store(0);
}

void removeMarkedFiles() {
  for (OutputRecord& record : outputRecords)
    if (record.armed.exchange(0) == 1) hostRemoveIfStill(record.path, record.identity);
}
