// The host's own file primitives, one small set per host (platform/<host>/
// host_files.cpp). Everything above them is shared: slots and buffers, text lines,
// DOS names and wildcards, the protection of the run's inputs. Each primitive does one
// call of the host's and reports its failure as a DOS code; the fault-injection build
// fails them, and only them, on request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using HostHandle = intptr_t;  // a file descriptor or a Windows HANDLE

// Which file a name leads to, whatever the name: the device or volume and the file's
// number on it.
struct FileIdentity {
  uint64_t volume;
  uint64_t file;
};

// The host's path for a DOS-style name.
std::string hostPath(std::string_view name);

// Opens a file for reading, which must be a disk file with an end; gives its identity.
int hostOpenInput(const std::string& path, HostHandle& handle, FileIdentity& identity);
// Creates (or replaces) the file for writing.
int hostCreate(const std::string& path, HostHandle& handle);
// Reads up to `capacity` bytes, perhaps fewer; `got` 0 at the physical end.
int hostRead(HostHandle handle, unsigned char* buffer, std::size_t capacity, std::size_t& got);
// Writes up to `count` bytes, perhaps fewer (`written` says how many, at least one
// when it succeeds).
int hostWrite(HostHandle handle, const unsigned char* bytes, std::size_t count,
              std::size_t& written);
int hostClose(HostHandle handle);
// Sets an input back to its first byte.
int hostRewind(HostHandle handle);
// Deletes the entry if it is a plain file; a device, a FIFO or a symbolic link is left
// as it is and gives 0, a folder gives 5. A fixed text and the host's own calls
// alone, so that a signal handler may call it.
int hostDeletePlainFile(const char* path);
// Never replaces another file, as on DOS.
int hostRename(const std::string& from, const std::string& to);

// The path that a symbolic link leads to, through every link in turn (a path that is
// no link is its own); what the last one names need not exist.
std::string hostLinkedPath(const std::string& path);
// The identity of the file a path leads to; false when there is none.
bool hostIdentity(const std::string& path, FileIdentity& identity);
// True when the path leads to a plain file of at least one byte.
bool hostHoldsBytes(const std::string& path);
// True when the path names an entry of any kind, folders included.
bool hostEntryExists(const std::string& path);
// The names in a folder ("" is the current one), "." and ".." left out; false when
// the folder cannot be read.
bool hostListFolder(const std::string& folder, std::vector<std::string>& names);
