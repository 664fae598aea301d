// What the file layer shares between hosts: the table of open files with their
// buffers, CR LF text lines, DOS-style names, and the protection of the run's inputs.
// Each host supplies the raw operations declared at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int SLOT_COUNT = 16;  // usable slots 1 to 16; slot 0 means "no file"
constexpr std::size_t BUFFER_SIZE = 64 * 1024;

enum class SlotKind { FREE, TEXT_INPUT, TEXT_OUTPUT, BINARY_OUTPUT };

using HostHandle = intptr_t;  // a file descriptor or a Windows HANDLE

// Which file a name leads to, whatever the name: the device or volume and the file's
// number on it.
struct FileIdentity {
  uint64_t volume;
  uint64_t file;
};

// The first free slot, or 0 when all are in use.
int freeSlot();
void claimSlot(int index, SlotKind kind, HostHandle handle, FileIdentity identity);

// DOS names: letters compared without case; "*" and "?" as wildcards.
char lowerAscii(char c);
bool equalIgnoringCase(std::string_view a, std::string_view b);
// The part after the last "/" (or "\" where the host separates with it too).
std::string_view lastComponent(std::string_view name);
bool wildcardMatch(std::string_view pattern, std::string_view name);

// No output may destroy an input: a protected file, a file open for reading, or a
// file of a protected name. `name` is the name as given, `path` the host's path.
bool isRefused(std::string_view name, const std::string& path);
// The file stays protected for the rest of the run.
void protectIdentity(const FileIdentity& identity);

// ---- Supplied by the host --------------------------------------------------------
// Reads up to `capacity` bytes; 0 with `got` 0 at the physical end, READ_ERROR on
// failure.
int hostRead(HostHandle handle, unsigned char* buffer, std::size_t capacity,
             std::size_t& got);
// Writes every byte; false when the file takes fewer (`written` says how many).
bool hostWriteAll(HostHandle handle, const unsigned char* bytes, std::size_t count,
                  std::size_t& written);
bool hostClose(HostHandle handle);
// Creates (or replaces) the file for writing, unless it is refused as an input.
int hostCreate(std::string_view name, HostHandle& handle);
// Opens a file for reading, which must be a disk file with an end; gives its identity.
int hostOpenInput(std::string_view name, HostHandle& handle, FileIdentity& identity);
// The identity of the file a host path leads to; false when there is none.
bool hostIdentity(const std::string& path, FileIdentity& identity);
// True when the host separates folders with "\" as well as "/".
bool hostBackslashSeparates();
