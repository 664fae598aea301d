// Files on a Windows host, where DOS habits are native: names pass through as written
// (a drive, "\" or "/" between folders, letter case left to the file system), every
// file is binary, and GetLastError already speaks the DOS numbering for most codes.
// Buffers, text lines and protection are shared with every host
// (platform/common/file_slots.h).
#include "platform/files.h"

#include <windows.h>

#include <string>

#include "platform/common/fault_injection.h"
#include "platform/common/file_slots.h"

namespace {

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The DOS code for the last failure of an open, create, delete or rename.
int codeForLastError() {
  DWORD error = GetLastError();
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return ACCESS_DENIED;
    case ERROR_WRITE_PROTECT: return WRITE_PROTECTED;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: return WRITE_ERROR;
    case ERROR_INVALID_NAME: return FILE_NOT_FOUND;  // "*" or "?" in a name to open
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY: return PATH_NOT_FOUND;
    default: return static_cast<int>(error);  // 2 to 6 are DOS numbers already
  }
}

// The name without a leading drive when no folder follows it ("C:PROG" is PROG in the
// drive's current folder), so that the last component is the file's own name.
std::string_view withoutBareDrive(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':' && name.find_first_of("/\\") == std::string_view::npos)
    name.remove_prefix(2);
  return name;
}

// CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9 name a device in every folder and
// with any extension.
bool namesDevice(std::string_view name) {
  std::string_view base = lastComponent(withoutBareDrive(name));
  base = base.substr(0, base.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  static const char* const DEVICES[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* device : DEVICES)
    if (equalIgnoringCase(base, device)) return true;
  if (base.size() == 4 && base[3] >= '1' && base[3] <= '9' &&
      (equalIgnoringCase(base.substr(0, 3), "COM") || equalIgnoringCase(base.substr(0, 3), "LPT")))
    return true;
  return false;
}

bool identityOfHandle(HANDLE handle, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  identity = FileIdentity{info.dwVolumeSerialNumber,
                          (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  return true;
}

HostHandle hostHandle(HANDLE handle) { return reinterpret_cast<HostHandle>(handle); }
HANDLE winHandle(HostHandle handle) { return reinterpret_cast<HANDLE>(handle); }

bool isRefusedName(std::string_view name) {
  return isRefused(withoutBareDrive(name), std::string(name));
}

}  // namespace

int hostCreate(std::string_view name, HostHandle& handle) {
  if (name.empty()) return FILE_NOT_FOUND;
  if (isRefusedName(name)) return ACCESS_DENIED;
  std::string path(name);
  // Shared as a POSIX file is: a second create of the same name (an error listing
  // named like the listing, say) works on it as it does there.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, SHARE_ALL, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return codeForLastError();
  handle = hostHandle(file);
  return 0;
}

// ---- What the shared file layer asks of the host -----------------------------------

int hostRead(HostHandle handle, unsigned char* buffer, std::size_t capacity,
             std::size_t& got) {
  DWORD n = 0;
  bool ok = ReadFile(winHandle(handle), buffer, static_cast<DWORD>(capacity), &n, nullptr);
  got = ok ? n : 0;
  return ok ? 0 : READ_ERROR;
}

bool hostWriteAll(HostHandle handle, const unsigned char* bytes, std::size_t count,
                  std::size_t& written) {
  written = 0;
  while (written < count) {
    DWORD n = 0;
    if (!WriteFile(winHandle(handle), bytes + written, static_cast<DWORD>(count - written), &n,
                   nullptr) ||
        n == 0)
      return false;
    written += n;
  }
  return true;
}

bool hostClose(HostHandle handle) { return CloseHandle(winHandle(handle)) != 0; }

bool hostIdentity(const std::string& path, FileIdentity& identity) {
  if (path.empty() || namesDevice(path)) return false;
  // No access asked for, so that any file (or folder) can be looked at.
  HANDLE file = CreateFileA(path.c_str(), 0, SHARE_ALL, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool known = identityOfHandle(file, identity);
  CloseHandle(file);
  return known;
}

bool hostBackslashSeparates() { return true; }

// ---- Opening ------------------------------------------------------------------------

int hostOpenInput(std::string_view name, HostHandle& opened, FileIdentity& identity) {
  if (name.empty()) return FILE_NOT_FOUND;
  // Only a disk file has an end: NUL, CON, a serial port or a pipe could hold the run
  // for ever or give nothing, so they are refused as a folder is.
  if (namesDevice(name)) return ACCESS_DENIED;
  std::string path(name);
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return codeForLastError();
  if (GetFileType(handle) != FILE_TYPE_DISK || !identityOfHandle(handle, identity)) {
    CloseHandle(handle);
    return ACCESS_DENIED;
  }
  opened = hostHandle(handle);
  return 0;
}

// ---- Names as a whole --------------------------------------------------------------

int deleteFile(std::string_view name) {
  int code;
  if (injectedFault("delete", 0, name, code)) return code;
  if (name.empty()) return FILE_NOT_FOUND;
  if (isRefusedName(name)) return ACCESS_DENIED;
  if (!DeleteFileA(std::string(name).c_str())) return codeForLastError();
  return 0;
}

int removeUnfinishedFile(std::string_view name) {
  int code;
  if (injectedFault("delete", 0, name, code)) return code;
  if (name.empty()) return FILE_NOT_FOUND;
  if (isRefusedName(name)) return ACCESS_DENIED;
  std::string path(name);
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return codeForLastError();
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))
    return ACCESS_DENIED;
  if (!DeleteFileA(path.c_str())) return codeForLastError();
  return 0;
}

int renameFile(std::string_view from, std::string_view to) {
  int code;
  if (injectedFault("rename", 0, from, code, to)) return code;
  if (from.empty()) return FILE_NOT_FOUND;
  if (isRefusedName(from) || isRefusedName(to)) return ACCESS_DENIED;
  // MoveFileA never replaces another file, as on DOS.
  if (!MoveFileA(std::string(from).c_str(), std::string(to).c_str())) return codeForLastError();
  return 0;
}

bool directoryEntryExists(std::string_view pattern) {
  std::string_view last = lastComponent(withoutBareDrive(pattern));
  if (last.empty()) return false;
  if (last.find_first_of("*?") == std::string_view::npos)
    return GetFileAttributesA(std::string(pattern).c_str()) != INVALID_FILE_ATTRIBUTES;
  // Every entry of the folder against the shared wildcard rule, so that "*" and "?"
  // mean the same on every host (the system's own matching also tries short names and
  // lets a final "?" match nothing).
  std::string search(pattern.substr(0, pattern.size() - last.size()));
  search += '*';
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA(search.c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool found = false;
  do {
    std::string_view entryName(entry.cFileName);
    if (entryName == "." || entryName == "..") continue;
    found = wildcardMatch(last, entryName);
  } while (!found && FindNextFileA(find, &entry));
  FindClose(find);
  return found;
}

void protectInputFile(std::string_view name) {
  FileIdentity identity;
  if (hostIdentity(std::string(name), identity)) protectIdentity(identity);
}
