// The table of open files: a slot for each, with its host handle and its buffer, and
// for an input the window of the buffer that the usual line is read from
// (platform/usual_line.h). Slot 0 means "no file".
#pragma once

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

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
  // No refill follows: the buffer ends at a Ctrl-Z, left out of `filled`, or holds the
  // whole input (findLinesHolding).
  bool lastBuffer;
  bool failed;  // a flush failed: the output is lost
  // Writes may wait in the buffer: false once the output failed, or once another
  // open output is the same file, so that each write reaches it at once.
  bool buffering;
  bool identified;        // `identity` is known
  bool reserved;          // an output no later create may reach (reserveOutput)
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
// True when an open output whose file no later create may reach (reserveOutput) is
// that file.
bool isReservedOutput(const FileIdentity& identity);

// The outputs of the run, open or closed: each create records the name it was given,
// the identity of its file and its host path, for the rest of the process. The run
// asks them which outputs are one file, and removes those still unfinished through
// the host path recorded, never through a name looked up again; the path is a fixed
// text, so that a signal handler may remove them too.
constexpr std::size_t OUTPUT_PATH_CAPACITY = 4096;
constexpr int OUTPUT_RECORD_COUNT = 16;

struct OutputRecord {
  // Set last and cleared first, so that a signal handler never sees a record half
  // written: a signal removes the output (platform/common/ending_signals.h).
  std::atomic<int> armed;
  bool used;
  bool identified;  // `identity` is known
  bool unfinished;  // to be removed if the run ends before it is whole
  bool report;      // the error listing: an unfinished output of its file is kept
  FileIdentity identity;
  uint32_t order;                   // of the creates: the latest of a name counts
  std::string name;                 // as given to the create
  char path[OUTPUT_PATH_CAPACITY];  // the host path, ended by a NUL; empty when too long
};

extern OutputRecord outputRecords[OUTPUT_RECORD_COUNT];

// Records an output just created, and gives its record. A file that did not exist before is new: a
// record that holds its identity is of a file since deleted, whose number the host gave again, and
// forgets it.
OutputRecord& recordOutput(std::string_view name, const std::string& path,
                           const FileIdentity& identity, bool identified, bool existed);
