// The file primitives of a POSIX host, seen through DOS eyes: "\" separators, an
// optional drive and case-insensitive names. Everything above them is shared with
// every host (platform/common/host_files.h).
#include "platform/common/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/common/dos_names.h"
#include "platform/common/fault_injection.h"
#include "platform/result_codes.h"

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

// Calls `take` with the name of every entry of `folder` but "." and "..".
template <typename Take>
bool forEachEntry(const std::string& folder, Take take) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return false;
  while (dirent* entry = readdir(dir)) {
    std::string_view name(entry->d_name);
    if (name != "." && name != "..") take(name);
  }
  closedir(dir);
  return true;
}

// The entry of `folder` that matches `component` case-insensitively, the first in
// byte order; false when there is none.
bool findEntryIgnoringCase(const std::string& folder, std::string_view component,
                           std::string& found) {
  bool any = false;
  forEachEntry(folder, [&](std::string_view name) {
    if (!equalIgnoringCase(name, component) || (any && name >= found)) return;
    found.assign(name);
    any = true;
  });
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
      std::size_t folder = resolved.size();  // the part resolved so far, then the component
      resolved.append(component);
      struct stat info;
      if (pathExists && lstat(resolved.c_str(), &info) != 0) {
        resolved.resize(folder);
        if (errno == ENOENT && findEntryIgnoringCase(resolved, component, match)) {
          resolved.append(match);
        } else {
          resolved.append(component);
          pathExists = false;
        }
      }
    }
    if (slash < mapped.size() && (resolved.empty() || resolved.back() != '/')) resolved += '/';
    start = slash + 1;
  }
  return resolved;
}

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
    // Any other error keeps its own number, shown as an unknown error, unless the
    // number is one that names a DOS error (EIO is 5, "File access denied").
    default: return namesDosError(error) ? UNKNOWN_HOST_ERROR : error;
  }
}

// An open that a signal interrupts (a FIFO waits for its other end) is made again.
int openAgainIfInterrupted(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

FileIdentity identityOf(const struct stat& info) {
  return FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

}  // namespace

// ---- The primitives -------------------------------------------------------------

std::string hostPath(std::string_view name) { return resolveMapped(mapName(name)); }

int hostOpenInput(const std::string& path, HostHandle& handle, FileIdentity& identity) {
  int code;
  if (injectedFault("open", path, code)) return code;
  // Without waiting: a FIFO with no writer must not hold the run at the open.
  int fd = openAgainIfInterrupted(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return codeForError(errno, path);
  // Only a regular file has an end: a folder, a device such as /dev/zero or a FIFO
  // could hold the run for ever, so they are refused as DOS refuses a folder.
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return ACCESS_DENIED;
  }
  handle = fd;
  identity = identityOf(info);
  traceOpened(handle, path);
  return 0;
}

int hostCreate(const std::string& path, HostHandle& handle) {
  int code;
  if (injectedFault("create", path, code)) return code;
  int fd = openAgainIfInterrupted(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return codeForError(errno, path);
  handle = fd;
  traceOpened(handle, path);
  return 0;
}

int hostRead(HostHandle handle, unsigned char* buffer, std::size_t capacity, std::size_t& got) {
  got = 0;
  int code;
  if (injectedFault("read", handle, {}, code, &capacity)) return code;
  ssize_t n;
  do {
    n = read(static_cast<int>(handle), buffer, capacity);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return READ_ERROR;
  got = static_cast<std::size_t>(n);
  return 0;
}

int hostWrite(HostHandle handle, const unsigned char* bytes, std::size_t count,
              std::size_t& written) {
  written = 0;
  int code;
  if (injectedFault("write", handle, {reinterpret_cast<const char*>(bytes), count}, code, &count))
    return code;
  ssize_t n;
  do {
    n = write(static_cast<int>(handle), bytes, count);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return WRITE_ERROR;
  written = static_cast<std::size_t>(n);
  return 0;
}

int hostClose(HostHandle handle) {
  int code;
  if (injectedFault("close", handle, {}, code)) return code;
  return close(static_cast<int>(handle)) == 0 ? 0 : WRITE_ERROR;
}

int hostRewind(HostHandle handle) {
  int code;
  if (injectedFault("rewind", handle, {}, code)) return code;
  return lseek(static_cast<int>(handle), 0, SEEK_SET) == 0 ? 0 : READ_ERROR;
}

int hostDeletePlainFile(const char* path) {
  int code;
  if (injectedFault("delete", path, code)) return code;
  struct stat info;
  if (lstat(path, &info) != 0) return codeForError(errno, path);
  if (S_ISDIR(info.st_mode)) return ACCESS_DENIED;
  if (!S_ISREG(info.st_mode)) return 0;
  return unlink(path) == 0 ? 0 : codeForError(errno, path);
}

int hostRename(const std::string& from, const std::string& to) {
  int code;
  if (injectedFault("rename", from, code, to)) return code;
  struct stat fromInfo, toInfo;
  if (lstat(from.c_str(), &fromInfo) != 0) return codeForError(errno, from);
  if (lstat(to.c_str(), &toInfo) == 0 &&
      !(fromInfo.st_dev == toInfo.st_dev && fromInfo.st_ino == toInfo.st_ino))
    return ACCESS_DENIED;
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : codeForError(errno, to);
}

std::string hostLinkedPath(const std::string& path) {
  std::string now = path;
  char target[4096];
  for (int hops = 0; hops < 40; ++hops) {  // as many as the kernel follows
    ssize_t length = readlink(now.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) == sizeof target) break;
    std::string next(target, static_cast<std::size_t>(length));
    std::size_t slash = now.rfind('/');
    if (next[0] != '/' && slash != std::string::npos) next = now.substr(0, slash + 1) + next;
    now = std::move(next);
  }
  return now;
}

bool hostIdentity(const std::string& path, FileIdentity& identity) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return false;
  identity = identityOf(info);
  return true;
}

bool hostHoldsBytes(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

bool hostEntryExists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

bool hostListFolder(const std::string& folder, std::vector<std::string>& names) {
  return forEachEntry(folder, [&](std::string_view name) { names.emplace_back(name); });
}
