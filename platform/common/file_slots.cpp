#include "platform/common/file_slots.h"

Slot slots[SLOT_COUNT + 1];
unsigned char buffers[SLOT_COUNT + 1][BUFFER_SIZE];
InputWindow usualLineWindows[SLOT_COUNT + 1];

int freeSlot() {
  for (int i = 1; i <= SLOT_COUNT; ++i)
    if (slots[i].kind == SlotKind::FREE) return i;
  return 0;
}

void claimSlot(int index, SlotKind kind, HostHandle handle, FileIdentity identity,
               bool identified) {
  slots[index] = Slot{kind, handle, 0, 0, false, false, false, true, identified, identity};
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
