/*
 * Reads a file from its start into the caller's fixed buffer, over as many reads as it takes.
 */
#include "platform/whole_files.h"

#include "platform/common/host_files.h"

int readWholeFile(std::string_view name, uint8_t* bytes, std::size_t capacity, std::size_t& length,
                  bool& longer) {
  length = 0;
  longer = false;
  HostHandle handle;
  FileIdentity identity;
  int code = hostOpenInput(hostPath(name), handle, identity);
  if (code != 0) return code;
  for (;;) {
    unsigned char spare;
    std::size_t got = 0;
    // Once the buffer is full, one byte more tells whether the file is longer.
    bool full = length == capacity;
    // With `capacity` 4 and a file of 5 bytes, the fifth goes to `spare`: `longer` becomes true
    // and `length` stays 4.
    code = full ? hostRead(handle, &spare, 1, got)
                : hostRead(handle, bytes + length, capacity - length, got);
    if (code != 0 || got == 0) break;
    if (full) {
      longer = true;
      break;
    }
    length += got;
  }
  // Closed after a failed read too, whose code then wins.
  int closing = hostClose(handle);
  return code != 0 ? code : closing;
}
