// Files on a POSIX host, seen through DOS eyes: "\" separators, an optional drive
// and case-insensitive names. Buffers, text lines and protection are shared with
// every host (platform/common/file_slots.h).
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/common/fault_injection.h"
#include "platform/common/file_slots.h"

namespace {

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

FileIdentity identityOf(const struct stat& info) {
  return FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

}  // namespace

// ---- What the shared file layer asks of the host -----------------------------------

int hostRead(HostHandle handle, unsigned char* buffer, std::size_t capacity,
             std::size_t& got) {
  ssize_t n;
  do {
    n = read(static_cast<int>(handle), buffer, capacity);
  } while (n < 0 && errno == EINTR);
  got = n > 0 ? static_cast<std::size_t>(n) : 0;
  return n < 0 ? READ_ERROR : 0;
}

bool hostWriteAll(HostHandle handle, const unsigned char* bytes, std::size_t count,
                  std::size_t& written) {
  int fd = static_cast<int>(handle);
  written = 0;
  while (written < count) {
    ssize_t n = write(fd, bytes + written, count - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

bool hostClose(HostHandle handle) { return close(static_cast<int>(handle)) == 0; }

bool hostIdentity(const std::string& path, FileIdentity& identity) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return false;
  identity = identityOf(info);
  return true;
}

// Names are mapped to "/" before the shared layer sees them.
bool hostBackslashSeparates() { return false; }

int hostCreate(std::string_view name, HostHandle& handle) {
  std::string path = resolveName(name);
  if (isRefused(mapName(name), path)) return ACCESS_DENIED;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return codeForError(errno, path);
  handle = fd;
  return 0;
}

// ---- Opening ------------------------------------------------------------------------

int hostOpenInput(std::string_view name, HostHandle& opened, FileIdentity& identity) {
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
  opened = fd;
  identity = identityOf(info);
  return 0;
}

// ---- Names as a whole --------------------------------------------------------------

int deleteFile(std::string_view name) {
  int code;
  if (injectedFault("delete", 0, name, code)) return code;
  std::string path = resolveName(name);
  if (isRefused(mapName(name), path)) return ACCESS_DENIED;
  if (unlink(path.c_str()) != 0) return codeForError(errno, path);
  return 0;
}

int removeUnfinishedFile(std::string_view name) {
  int code;
  if (injectedFault("delete", 0, name, code)) return code;
  std::string path = resolveName(name);
  if (isRefused(mapName(name), path)) return ACCESS_DENIED;
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return codeForError(errno, path);
  if (!S_ISREG(info.st_mode)) return ACCESS_DENIED;
  if (unlink(path.c_str()) != 0) return codeForError(errno, path);
  return 0;
}

int renameFile(std::string_view from, std::string_view to) {
  int code;
  if (injectedFault("rename", 0, from, code, to)) return code;
  std::string source = resolveName(from);
  std::string target = resolveName(to);
  if (isRefused(mapName(from), source) || isRefused(mapName(to), target)) return ACCESS_DENIED;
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
  if (hostIdentity(resolveName(name), identity)) protectIdentity(identity);
}
