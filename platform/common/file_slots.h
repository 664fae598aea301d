// The table of open files: a slot for each, with its host handle and its buffer, and
// for an input the window of the buffer that the usual line is read from
// (platform/usual_line.h). Slot 0 means "no file".
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/common/host_files.h"
#include "platform/usual_line.h"

constexpr std::size_t BUFFER_SIZE = 64 * 1024;

enum class SlotKind { FREE, TEXT_INPUT, TEXT_OUTPUT, BINARY_OUTPUT };

struct Slot {
  SlotKind kind;
  HostHandle handle;
  std::size_t position;  // next byte to read
  std::size_t filled;    // bytes held in the buffer
  bool ended;            // every line read: the physical end or a Ctrl-Z reached
  bool lastBuffer;       // the buffer ends at a Ctrl-Z, left out of `filled`
  bool failed;           // a flush failed: the output is lost
  // Writes may wait in the buffer: false once the output failed, or once another
  // open output is the same file, so that each write reaches it at once.
  bool buffering;
  bool identified;        // `identity` is known
  FileIdentity identity;  // for the protection of the run's inputs and for outputs
                          // that are one file
};

extern Slot slots[SLOT_COUNT + 1];
extern unsigned char buffers[SLOT_COUNT + 1][BUFFER_SIZE];

// The first free slot, or 0 when all are in use.
int freeSlot();
void claimSlot(int index, SlotKind kind, HostHandle handle, FileIdentity identity,
               bool identified = true);
// The slot when it is open as `kind`, or null.
Slot* openSlot(int32_t index, SlotKind kind);
// Frees the slot; its window shows nothing.
void releaseSlot(int32_t index);
// Shows the input's buffer to the usual-line read, or nothing once it has ended.
void showWindow(int32_t index);

bool sameFile(const FileIdentity& a, const FileIdentity& b);
bool isOpenForReading(const FileIdentity& identity);
