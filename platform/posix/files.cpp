// Files on a POSIX host, seen through DOS eyes: "\" separators, an optional drive,
// case-insensitive names, CR LF text lines and DOS result codes.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/common/fault_injection.h"

namespace {

constexpr unsigned char CTRL_Z = 26;
constexpr int SLOT_COUNT = 16;  // usable slots 1 to 16; slot 0 means "no file"
constexpr std::size_t BUFFER_SIZE = 64 * 1024;

enum class SlotKind { FREE, TEXT_INPUT, TEXT_OUTPUT, BINARY_OUTPUT };

struct FileIdentity {
  dev_t device;
  ino_t inode;
};

struct Slot {
  SlotKind kind;
  int fd;
  std::size_t position;  // next byte to read
  std::size_t filled;    // bytes held in the buffer
  bool ended;            // physical end or Ctrl-Z reached
  bool failed;           // a flush failed: the output is lost
  FileIdentity identity;  // of an input, for the protection check
};

Slot slots[SLOT_COUNT + 1];
unsigned char buffers[SLOT_COUNT + 1][BUFFER_SIZE];
std::vector<FileIdentity> protectedFiles;
std::vector<std::string> protectedNames;

// ---- Names -----------------------------------------------------------------------

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

// "\" becomes "/" and a leading drive is dropped.
std::string mapName(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    name.remove_prefix(2);
  std::string mapped(name);
  for (char& c : mapped)
    if (c == '\\') c = '/';
  return mapped;
}

std::string_view lastComponent(std::string_view mapped) {
  std::size_t slash = mapped.rfind('/');
  return slash == std::string_view::npos ? mapped : mapped.substr(slash + 1);
}

bool hasProtectedName(std::string_view mapped) {
  for (const std::string& name : protectedNames)
    if (equalIgnoringCase(lastComponent(mapped), name)) return true;
  return false;
}

// The entry of `folder` that matches `component` case-insensitively, the first in
// byte order; false when there is none.
bool findEntryIgnoringCase(const std::string& folder, std::string_view component,
                           std::string& found) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return false;
  bool any = false;
  while (dirent* entry = readdir(dir)) {
    std::string_view entryName(entry->d_name);
    if (!equalIgnoringCase(entryName, component)) continue;
    if (!any || entryName < std::string_view(found)) found.assign(entryName);
    any = true;
  }
  closedir(dir);
  return any;
}

// The host path for a DOS-style name: each component that does not exist under its
// exact name takes the name of a case-insensitive match, when there is one.
std::string resolveMapped(const std::string& mapped) {
  std::string resolved;
  std::size_t start = 0;
  if (!mapped.empty() && mapped[0] == '/') {
    resolved.push_back('/');
    start = 1;
  }
  bool pathExists = true;  // once a component is missing, nothing below it exists
  std::string match;
  while (start <= mapped.size()) {
    std::size_t slash = mapped.find('/', start);
    if (slash == std::string::npos) slash = mapped.size();
    std::string_view component(mapped.data() + start, slash - start);
    if (!component.empty()) {
      std::string candidate = resolved;
      candidate.append(component);
      struct stat info;
      if (pathExists && lstat(candidate.c_str(), &info) != 0) {
        if (errno == ENOENT && findEntryIgnoringCase(resolved, component, match)) {
          candidate.assign(resolved).append(match);
        } else {
          pathExists = false;
        }
      }
      resolved = std::move(candidate);
    }
    if (slash < mapped.size() && (resolved.empty() || resolved.back() != '/')) resolved += '/';
    start = slash + 1;
  }
  return resolved;
}

std::string resolveName(std::string_view name) { return resolveMapped(mapName(name)); }

bool folderPartExists(const std::string& path) {
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::size_t slash = folder.rfind('/');
  if (slash == std::string::npos) return true;  // the current folder
  folder.resize(slash == 0 ? 1 : slash);
  struct stat info;
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The DOS code for a failed open, create, delete or rename of `path`.
int codeForError(int error, const std::string& path) {
  switch (error) {
    case ENOENT: return folderPartExists(path) ? FILE_NOT_FOUND : PATH_NOT_FOUND;
    case ENOTDIR: return PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EISDIR: return ACCESS_DENIED;
    case EROFS: return WRITE_PROTECTED;
    default: return error;
  }
}

// "*" matches any run of characters, dots included; "?" exactly one.
bool wildcardMatch(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t starAt = std::string_view::npos, resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
      ++p;
      ++n;
    } else if (starAt != std::string_view::npos) {
      p = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// ---- Protection --------------------------------------------------------------------

bool identityOf(const std::string& path, FileIdentity& identity) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return false;
  identity = {info.st_dev, info.st_ino};
  return true;
}

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.device == b.device && a.inode == b.inode;
}

// No output may destroy an input: a protected file, a file open for reading, or a
// file of a protected name.
bool isRefused(std::string_view name, const std::string& path) {
  if (hasProtectedName(mapName(name))) return true;
  FileIdentity identity;
  if (!identityOf(path, identity)) return false;
  for (const FileIdentity& guarded : protectedFiles)
    if (sameFile(guarded, identity)) return true;
  for (int i = 1; i <= SLOT_COUNT; ++i)
    if (slots[i].kind == SlotKind::TEXT_INPUT && sameFile(slots[i].identity, identity))
      return true;
  return false;
}

// ---- Slots and raw I/O -----------------------------------------------------------

int freeSlot() {
  for (int i = 1; i <= SLOT_COUNT; ++i)
    if (slots[i].kind == SlotKind::FREE) return i;
  return 0;
}

Slot* openSlot(int32_t index, SlotKind kind) {
  if (index < 1 || index > SLOT_COUNT || slots[index].kind != kind) return nullptr;
  return &slots[index];
}

void claimSlot(int index, SlotKind kind, int fd, FileIdentity identity) {
  slots[index] = Slot{kind, fd, 0, 0, false, false, identity};
}

bool writeAll(int fd, const unsigned char* bytes, std::size_t count, std::size_t& written) {
  written = 0;
  while (written < count) {
    ssize_t n = write(fd, bytes + written, count - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

int flushOutput(Slot& slot, unsigned char* buffer) {
  if (slot.failed) return WRITE_ERROR;
  std::size_t written;
  bool ok = writeAll(slot.fd, buffer, slot.filled, written);
  slot.filled = 0;
  if (ok) return 0;
  slot.failed = true;
  return WRITE_ERROR;
}

int appendOutput(int32_t index, std::string_view text) {
  Slot& slot = slots[index];
  unsigned char* buffer = buffers[index];
  if (slot.failed) return WRITE_ERROR;
  while (!text.empty()) {
    std::size_t room = BUFFER_SIZE - slot.filled;
    std::size_t part = text.size() < room ? text.size() : room;
    std::memcpy(buffer + slot.filled, text.data(), part);
    slot.filled += part;
    text.remove_prefix(part);
    if (slot.filled == BUFFER_SIZE && flushOutput(slot, buffer) != 0) return WRITE_ERROR;
  }
  return 0;
}

// The first line end (CR or LF) or Ctrl-Z at or after `p`, or `stop`; the test runs
// over eight bytes at a time, since most bytes of a line are ordinary.
const unsigned char* findLineBreak(const unsigned char* p, const unsigned char* stop) {
  constexpr uint64_t ONES = 0x0101010101010101ULL;
  constexpr uint64_t HIGH_BITS = 0x8080808080808080ULL;
  while (stop - p >= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    uint64_t cr = word ^ (ONES * '\r'), lf = word ^ (ONES * '\n'), z = word ^ (ONES * CTRL_Z);
    // A byte of a word is 0 exactly when (byte - 1) & ~byte has its high bit set; the
    // lowest such byte is always a true one, so on a little-endian host it is found
    // by counting the trailing zero bits.
    uint64_t zeroBytes = (((cr - ONES) & ~cr) | ((lf - ONES) & ~lf) | ((z - ONES) & ~z)) & HIGH_BITS;
    if (zeroBytes != 0) {
      if constexpr (std::endian::native == std::endian::little) {
        return p + std::countr_zero(zeroBytes) / 8;
      }
      break;
    }
    p += 8;
  }
  while (p < stop && *p != '\r' && *p != '\n' && *p != CTRL_Z) ++p;
  return p;
}

// An injected failure of a write or close finds what was written before already in
// the file, as a real failure of the buffered write would.
bool injectedOutputFault(const char* kind, const TextOutputFile& file, std::string_view text,
                         int& code) {
  if (!injectedFault(kind, file.slot, text, code)) return false;
  Slot* slot = openSlot(file.slot, SlotKind::TEXT_OUTPUT);
  if (slot != nullptr) flushOutput(*slot, buffers[file.slot]);
  return true;
}

// Fills the input buffer anew; reaching the physical end sets `ended`.
int refillInput(Slot& slot, unsigned char* buffer) {
  ssize_t n;
  do {
    n = read(slot.fd, buffer, BUFFER_SIZE);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return READ_ERROR;
  slot.position = 0;
  slot.filled = static_cast<std::size_t>(n);
  if (n == 0) slot.ended = true;
  return 0;
}

int createOutput(int32_t& handle, std::string_view name, SlotKind kind) {
  handle = 0;
  int index = freeSlot();
  if (index == 0) return TOO_MANY_OPEN_FILES;
  std::string path = resolveName(name);
  if (isRefused(name, path)) return ACCESS_DENIED;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return codeForError(errno, path);
  claimSlot(index, kind, fd, FileIdentity{});
  handle = index;
  return 0;
}

int closeSlot(int32_t& handle, SlotKind kind) {
  Slot* slot = openSlot(handle, kind);
  if (slot == nullptr) return 0;
  int code = 0;
  if (kind == SlotKind::TEXT_OUTPUT) code = flushOutput(*slot, buffers[handle]);
  if (close(slot->fd) != 0 && kind != SlotKind::TEXT_INPUT && code == 0) code = WRITE_ERROR;
  slot->kind = SlotKind::FREE;
  handle = 0;
  return code;
}

}  // namespace

// ---- Text input ------------------------------------------------------------------

int openTextInput(TextInputFile& file, std::string_view name) {
  file.slot = 0;
  int code;
  if (injectedFault("open", freeSlot(), name, code)) return code;
  int index = freeSlot();
  if (index == 0) return TOO_MANY_OPEN_FILES;
  std::string path = resolveName(name);
  // Without waiting: a FIFO with no writer must not hold the run at the open.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return codeForError(errno, path);
  // Only a regular file has an end: a folder, a device such as /dev/zero or a FIFO
  // could hold the run for ever, so they are refused as DOS refuses a folder.
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return ACCESS_DENIED;
  }
  claimSlot(index, SlotKind::TEXT_INPUT, fd, FileIdentity{info.st_dev, info.st_ino});
  file.slot = index;
  return 0;
}

int textInputAtEnd(TextInputFile& file, bool& atEnd) {
  atEnd = true;
  Slot* slot = openSlot(file.slot, SlotKind::TEXT_INPUT);
  if (slot == nullptr) return INVALID_HANDLE;
  unsigned char* buffer = buffers[file.slot];
  if (!slot->ended && slot->position == slot->filled) {
    int code = refillInput(*slot, buffer);
    if (code != 0) return code;
  }
  if (!slot->ended && buffer[slot->position] == CTRL_Z) slot->ended = true;
  atEnd = slot->ended;
  return 0;
}

int readTextLine(TextInputFile& file, char* line, std::size_t capacity, std::size_t& length) {
  length = 0;
  int code;
  if (injectedFault("read", file.slot, {}, code)) return code;
  Slot* slot = openSlot(file.slot, SlotKind::TEXT_INPUT);
  if (slot == nullptr) return INVALID_HANDLE;
  unsigned char* buffer = buffers[file.slot];
  while (!slot->ended) {
    if (slot->position == slot->filled) {
      code = refillInput(*slot, buffer);
      if (code != 0) return code;
      continue;
    }
    // Take the run of ordinary characters up to the next line end or Ctrl-Z.
    const unsigned char* start = buffer + slot->position;
    const unsigned char* stop = buffer + slot->filled;
    const unsigned char* p = findLineBreak(start, stop);
    std::size_t run = static_cast<std::size_t>(p - start);
    std::size_t keep = capacity - length < run ? capacity - length : run;
    if (keep > 0) std::memcpy(line + length, start, keep);
    length += keep;
    slot->position += run;
    if (p == stop) continue;
    if (*p == CTRL_Z) {
      slot->ended = true;
      break;
    }
    ++slot->position;
    if (*p == '\r') {
      // A line feed right after the carriage return belongs to the same line end,
      // even when it only arrives with the next buffer.
      if (slot->position == slot->filled) {
        code = refillInput(*slot, buffer);
        if (code != 0) return code;
      }
      if (slot->position < slot->filled && buffer[slot->position] == '\n') ++slot->position;
    }
    break;
  }
  return 0;
}

int closeTextInput(TextInputFile& file) {
  int code;
  if (injectedFault("close", file.slot, {}, code)) return code;
  return closeSlot(file.slot, SlotKind::TEXT_INPUT);
}

// ---- Text output -----------------------------------------------------------------

int createTextOutput(TextOutputFile& file, std::string_view name) {
  file.slot = 0;
  int code;
  if (injectedFault("create", freeSlot(), name, code)) return code;
  return createOutput(file.slot, name, SlotKind::TEXT_OUTPUT);
}

int writeText(TextOutputFile& file, std::string_view text) {
  int code;
  if (injectedOutputFault("write", file, text, code)) return code;
  if (openSlot(file.slot, SlotKind::TEXT_OUTPUT) == nullptr) return INVALID_HANDLE;
  return appendOutput(file.slot, text);
}

int writeLineEnd(TextOutputFile& file) {
  int code;
  if (injectedOutputFault("write", file, "\r\n", code)) return code;
  if (openSlot(file.slot, SlotKind::TEXT_OUTPUT) == nullptr) return INVALID_HANDLE;
  return appendOutput(file.slot, "\r\n");
}

int flushTextOutput(TextOutputFile& file) {
  Slot* slot = openSlot(file.slot, SlotKind::TEXT_OUTPUT);
  if (slot == nullptr) return INVALID_HANDLE;
  return flushOutput(*slot, buffers[file.slot]);
}

int closeTextOutput(TextOutputFile& file) {
  int code;
  if (injectedOutputFault("close", file, {}, code)) return code;
  return closeSlot(file.slot, SlotKind::TEXT_OUTPUT);
}

// ---- Binary output ---------------------------------------------------------------

int createBinaryOutput(BinaryOutputFile& file, std::string_view name) {
  file.slot = 0;
  int code;
  if (injectedFault("create", freeSlot(), name, code)) return code;
  return createOutput(file.slot, name, SlotKind::BINARY_OUTPUT);
}

int writeBinaryBlock(BinaryOutputFile& file, const uint8_t* bytes, std::size_t count,
                     std::size_t& written) {
  written = 0;
  int code;
  std::string_view block(reinterpret_cast<const char*>(bytes), count);
  if (injectedFault("write", file.slot, block, code)) return code;
  Slot* slot = openSlot(file.slot, SlotKind::BINARY_OUTPUT);
  if (slot == nullptr) return INVALID_HANDLE;
  return writeAll(slot->fd, bytes, count, written) ? 0 : WRITE_ERROR;
}

int closeBinaryOutput(BinaryOutputFile& file) {
  int code;
  if (injectedFault("close", file.slot, {}, code)) return code;
  return closeSlot(file.slot, SlotKind::BINARY_OUTPUT);
}

// ---- Names as a whole --------------------------------------------------------------

int deleteFile(std::string_view name) {
  int code;
  if (injectedFault("delete", 0, name, code)) return code;
  std::string path = resolveName(name);
  if (isRefused(name, path)) return ACCESS_DENIED;
  if (unlink(path.c_str()) != 0) return codeForError(errno, path);
  return 0;
}

int renameFile(std::string_view from, std::string_view to) {
  int code;
  if (injectedFault("rename", 0, from, code, to)) return code;
  std::string source = resolveName(from);
  std::string target = resolveName(to);
  if (isRefused(from, source) || isRefused(to, target)) return ACCESS_DENIED;
  struct stat sourceInfo, targetInfo;
  if (lstat(source.c_str(), &sourceInfo) != 0) return codeForError(errno, source);
  // As on DOS, a rename never replaces another file.
  if (lstat(target.c_str(), &targetInfo) == 0 &&
      !(sourceInfo.st_dev == targetInfo.st_dev && sourceInfo.st_ino == targetInfo.st_ino))
    return ACCESS_DENIED;
  if (rename(source.c_str(), target.c_str()) != 0) return codeForError(errno, target);
  return 0;
}

bool directoryEntryExists(std::string_view pattern) {
  std::string mapped = mapName(pattern);
  std::string_view last = lastComponent(mapped);
  if (last.empty()) return false;
  struct stat info;
  if (last.find_first_of("*?") == std::string_view::npos)
    return lstat(resolveMapped(mapped).c_str(), &info) == 0;
  std::string folder = resolveMapped(mapped.substr(0, mapped.size() - last.size()));
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return false;
  bool found = false;
  while (dirent* entry = readdir(dir)) {
    std::string_view entryName(entry->d_name);
    if (entryName == "." || entryName == "..") continue;
    if (wildcardMatch(last, entryName)) {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

void protectInputFile(std::string_view name) {
  FileIdentity identity;
  if (!identityOf(resolveName(name), identity)) return;
  for (const FileIdentity& guarded : protectedFiles)
    if (sameFile(guarded, identity)) return;
  protectedFiles.push_back(identity);
}

void protectInputName(std::string_view name) { protectedNames.emplace_back(name); }
