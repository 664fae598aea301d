// The outputs that a signal removes: a fixed table of names as the host spells them,
// filled outside the handler, each with the identity of the plain file that the run
// created there. The handler only reads the table; `armed` is set last and cleared
// first, so that it never sees a name half written.
#include "platform/common/ending_signals.h"

#include <atomic>
#include <cstring>

#include "platform/process.h"

namespace {

// A run of tavir creates at most seven outputs, one of tavir-dis one.
constexpr int MARKED_FILES = 16;
constexpr std::size_t MARKED_PATH_CAPACITY = 4096;

struct MarkedFile {
  std::atomic<int> armed;
  FileIdentity identity;
  char path[MARKED_PATH_CAPACITY];
  // The name that the run created it by, for keepOnSignal: looked up without the host.
  char name[MARKED_PATH_CAPACITY];
};

MarkedFile markedFiles[MARKED_FILES];

static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the marks");

bool samePath(const MarkedFile& marked, const std::string& path) {
  return std::strcmp(marked.path, path.c_str()) == 0;
}

bool sameName(const MarkedFile& marked, std::string_view name) {
  return name.size() < MARKED_PATH_CAPACITY && marked.name[name.size()] == '\0' &&
         std::memcmp(marked.name, name.data(), name.size()) == 0;
}

// Marks the plain file just created at `path` by `name`.
void markCreatedOutput(std::string_view name, const std::string& path) {
  // A name too long for the table is not marked: a signal leaves that file.
  if (path.empty() || path.size() >= MARKED_PATH_CAPACITY || name.size() >= MARKED_PATH_CAPACITY)
    return;
  FileIdentity identity{};
  if (!hostPlainFileIdentity(path.c_str(), identity)) return;
  MarkedFile* free = nullptr;
  for (MarkedFile& marked : markedFiles) {
    bool armed = marked.armed.load() == 1;
    if (armed && samePath(marked, path)) {
      free = &marked;  // created again: the new file takes the old one's place
      break;
    }
    if (!armed && free == nullptr) free = &marked;
  }
  if (free == nullptr) return;  // never with the outputs of one run
  free->armed.store(0);
  std::memcpy(free->path, path.c_str(), path.size() + 1);
  std::memcpy(free->name, name.data(), name.size());
  free->name[name.size()] = '\0';
  free->identity = identity;
  free->armed.store(1);
}

}  // namespace

bool holdEndingSignalsToCreate(const std::string& path) {
  FileIdentity identity{};
  if (!hostNoEntry(path.c_str()) && !hostPlainFileIdentity(path.c_str(), identity)) return false;
  catchEndingSignals();
  holdEndingSignals();
  return true;
}

void markCreatedOutputAndRelease(std::string_view name, const std::string& path, bool created) {
  if (created) markCreatedOutput(name, path);
  releaseEndingSignals();
}

void keepOnSignal(std::string_view name) {
  for (MarkedFile& marked : markedFiles)
    if (marked.armed.load() == 1 && sameName(marked, name)) marked.armed.store(0);
}

void removeMarkedFiles() {
  for (MarkedFile& marked : markedFiles)
    if (marked.armed.exchange(0) == 1) hostRemoveIfStill(marked.path, marked.identity);
}
