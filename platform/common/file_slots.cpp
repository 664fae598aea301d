#include "platform/common/file_slots.h"

#include <cstring>

Slot slots[SLOT_COUNT + 1];
unsigned char buffers[SLOT_COUNT + 1][BUFFER_SIZE];
InputWindow usualLineWindows[SLOT_COUNT + 1];
OutputRecord outputRecords[OUTPUT_RECORD_COUNT];

int freeSlot() {
  for (int i = 1; i <= SLOT_COUNT; ++i)
    if (slots[i].kind == SlotKind::FREE) return i;
  return 0;
}

void claimSlot(int index, SlotKind kind, HostHandle handle, FileIdentity identity,
               bool identified) {
  slots[index] = Slot{kind, handle, 0, 0, false, false, false, true, identified, false, identity};
  usualLineWindows[index] = InputWindow{};
}

Slot* openSlot(int32_t index, SlotKind kind) {
  if (index < 1 || index > SLOT_COUNT || slots[index].kind != kind) return nullptr;
  return &slots[index];
}

void releaseSlot(int32_t index) {
  slots[index].kind = SlotKind::FREE;
  usualLineWindows[index] = InputWindow{};
}

// The usual line may look at every byte of the data but the last, so that the byte
// after a carriage return can always be looked at too.
void showWindow(int32_t index) {
  Slot& slot = slots[index];
  usualLineWindows[index] = slot.ended || slot.filled == 0
                                ? InputWindow{}
                                : InputWindow{buffers[index], &slot.position, slot.filled - 1};
}

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.volume == b.volume && a.file == b.file;
}

bool isOpenForReading(const FileIdentity& identity) {
  for (int i = 1; i <= SLOT_COUNT; ++i)
    if (slots[i].kind == SlotKind::TEXT_INPUT && sameFile(slots[i].identity, identity)) return true;
  return false;
}

bool isReservedOutput(const FileIdentity& identity) {
  for (int i = 1; i <= SLOT_COUNT; ++i) {
    const Slot& slot = slots[i];
    if (slot.kind != SlotKind::FREE && slot.reserved && slot.identified &&
        sameFile(slot.identity, identity))
      return true;
  }
  return false;
}

namespace {

// The record to take for an output of a new name: a free one, else the oldest one that
// is not unfinished (a run has far fewer outputs than records; only a test program
// that creates many files comes here).
OutputRecord& freeOutputRecord() {
  for (OutputRecord& record : outputRecords)
    if (!record.used) return record;
  static int next = 0;
  for (int tries = 0; tries < OUTPUT_RECORD_COUNT; ++tries) {
    OutputRecord& record = outputRecords[next];
    next = (next + 1) % OUTPUT_RECORD_COUNT;
    if (!record.unfinished && record.armed.load() == 0) return record;
  }
  return outputRecords[0];
}

}  // namespace

OutputRecord& recordOutput(std::string_view name, const std::string& path,
                           const FileIdentity& identity, bool identified, bool existed) {
  if (identified && !existed) {
    for (OutputRecord& record : outputRecords)
      if (record.used && record.identified && sameFile(record.identity, identity))
        record.identified = false;
  }
  static uint32_t creates = 0;
  OutputRecord& record = freeOutputRecord();
  record.armed.store(0);
  record.used = true;
  record.order = ++creates;
  record.identified = identified;
  record.unfinished = false;
  record.report = false;
  record.identity = identity;
  record.name.assign(name);
  bool fits = path.size() < OUTPUT_PATH_CAPACITY;
  std::memcpy(record.path, path.data(), fits ? path.size() : 0);
  record.path[fits ? path.size() : 0] = '\0';
  return record;
}
