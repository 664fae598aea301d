// The file primitives of a Windows host, where DOS habits are native: names pass
// through as written (a drive, "\" or "/" between folders, letter case left to the
// file system), every file is binary, and GetLastError already speaks the DOS
// numbering for most codes. Everything above them is shared with every host
// (platform/common/host_files.h).
#include "platform/common/host_files.h"

#include <windows.h>

#include <string>

#include "platform/common/dos_names.h"
#include "platform/common/fault_injection.h"
#include "platform/result_codes.h"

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

// CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9 name a device in every folder and
// with any extension.
bool namesDevice(std::string_view name) {
  std::string_view base = lastComponent(name);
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

}  // namespace

// ---- The primitives -------------------------------------------------------------

std::string hostPath(std::string_view name) { return std::string(name); }

int hostOpenInput(const std::string& path, HostHandle& handle, FileIdentity& identity) {
  int code;
  if (injectedFault("open", path, code)) return code;
  // Only a disk file has an end: NUL, CON, a serial port or a pipe could hold the run
  // for ever or give nothing, so they are refused as a folder is.
  if (namesDevice(path)) return ACCESS_DENIED;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return codeForLastError();
  if (GetFileType(file) != FILE_TYPE_DISK || !identityOfHandle(file, identity)) {
    CloseHandle(file);
    return ACCESS_DENIED;
  }
  handle = hostHandle(file);
  traceOpened(handle, path);
  return 0;
}

int hostCreate(const std::string& path, HostHandle& handle) {
  int code;
  if (injectedFault("create", path, code)) return code;
  // Shared as a POSIX file is: a second create of the same name (an error listing
  // named like the listing, say) works on it as it does there.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, SHARE_ALL, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return codeForLastError();
  handle = hostHandle(file);
  traceOpened(handle, path);
  return 0;
}

int hostRead(HostHandle handle, unsigned char* buffer, std::size_t capacity, std::size_t& got) {
  got = 0;
  int code;
  if (injectedFault("read", handle, {}, code, &capacity)) return code;
  DWORD n = 0;
  if (!ReadFile(winHandle(handle), buffer, static_cast<DWORD>(capacity), &n, nullptr))
    return READ_ERROR;
  got = n;
  return 0;
}

int hostWrite(HostHandle handle, const unsigned char* bytes, std::size_t count,
              std::size_t& written) {
  written = 0;
  int code;
  if (injectedFault("write", handle, {reinterpret_cast<const char*>(bytes), count}, code, &count))
    return code;
  DWORD n = 0;
  if (!WriteFile(winHandle(handle), bytes, static_cast<DWORD>(count), &n, nullptr) || n == 0)
    return WRITE_ERROR;
  written = n;
  return 0;
}

int hostClose(HostHandle handle) {
  int code;
  if (injectedFault("close", handle, {}, code)) return code;
  return CloseHandle(winHandle(handle)) ? 0 : WRITE_ERROR;
}

int hostRewind(HostHandle handle) {
  int code;
  if (injectedFault("rewind", handle, {}, code)) return code;
  return SetFilePointer(winHandle(handle), 0, nullptr, FILE_BEGIN) == 0 ? 0 : READ_ERROR;
}

int hostDeletePlainFile(const char* path) {
  int code;
  if (injectedFault("delete", path, code)) return code;
  if (namesDevice(path)) return 0;
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return codeForLastError();
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ACCESS_DENIED;
  if (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) return 0;
  return DeleteFileA(path) ? 0 : codeForLastError();
}

int hostRename(const std::string& from, const std::string& to) {
  int code;
  if (injectedFault("rename", from, code, to)) return code;
  return MoveFileA(from.c_str(), to.c_str()) ? 0 : codeForLastError();
}

// Links on Windows need a privilege that the program's users seldom have; a name is
// taken as it stands.
std::string hostLinkedPath(const std::string& path) { return path; }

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

bool hostHoldsBytes(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (path.empty() || namesDevice(path) ||
      !GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
    return false;
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
         (data.nFileSizeHigh != 0 || data.nFileSizeLow != 0);
}

bool hostEntryExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Every entry of the folder, so that "*" and "?" mean the same on every host (the
// system's own matching also tries short names and lets a final "?" match nothing).
bool hostListFolder(const std::string& folder, std::vector<std::string>& names) {
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((folder + "*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return false;
  do {
    std::string_view name(entry.cFileName);
    if (name != "." && name != "..") names.emplace_back(name);
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return true;
}
