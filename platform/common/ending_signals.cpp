// The files that a signal removes: a fixed table of names as the host spells them,
// prepared outside the handler, each with the identity of the plain file it named
// when it was marked. The handler only reads the table; `armed` is set last and
// cleared first, so that it never sees a name half written.
#include "platform/common/ending_signals.h"

#include <atomic>
#include <cstring>
#include <string>

#include "platform/process.h"

namespace {

constexpr std::size_t MARKED_PATH_CAPACITY = 4096;

struct MarkedFile {
  std::atomic<int> armed;
  FileIdentity identity;
  char path[MARKED_PATH_CAPACITY];
};

MarkedFile markedFiles[SIGNAL_MARKS];

static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the marks");

}  // namespace

void removeOnSignal(int mark, std::string_view name) {
  if (mark < 0 || mark >= SIGNAL_MARKS) return;
  catchEndingSignals();
  MarkedFile& marked = markedFiles[mark];
  marked.armed.store(0, std::memory_order_seq_cst);
  std::string path = hostPath(name);
  // A name too long for the table is not marked: a signal leaves that file.
  if (path.empty() || path.size() >= MARKED_PATH_CAPACITY) return;
  FileIdentity identity{};
  if (!hostPlainFileIdentity(path.c_str(), identity)) return;
  std::memcpy(marked.path, path.c_str(), path.size() + 1);
  marked.identity = identity;
  marked.armed.store(1, std::memory_order_seq_cst);
}

void keepOnSignal(int mark) {
  if (mark >= 0 && mark < SIGNAL_MARKS) markedFiles[mark].armed.store(0, std::memory_order_seq_cst);
}

void removeMarkedFiles() {
  for (MarkedFile& marked : markedFiles)
    if (marked.armed.exchange(0, std::memory_order_seq_cst) == 1)
      hostRemoveIfStill(marked.path, marked.identity);
}
