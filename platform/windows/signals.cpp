// The end by Ctrl-C, Ctrl-Break or the console's closing on a Windows host. The
// handler runs on a thread of its own while the run goes on: it removes the marked
// files through handles of its own, checked by identity before the deletion, gives
// the console its colours back and leaves the end to the system's own handler, which
// ends the process with the status of an interrupted program.
#include <windows.h>

#include "platform/common/ending_signals.h"

namespace {

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD NOT_PLAIN =
    FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;

void (*restoreConsoleAtSignal)() = nullptr;
bool caught = false;
// Held by the run while it creates and marks an output, and by the handler.
SRWLOCK outputsLock = SRWLOCK_INIT;

// The identity of the plain disk file that `file` is; false for anything else.
bool plainFileIdentity(HANDLE file, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & NOT_PLAIN) != 0)
    return false;
  identity = FileIdentity{info.dwVolumeSerialNumber,
                          (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  return true;
}

// The link itself, not what it leads to.
HANDLE openEntry(const char* path, DWORD access) {
  return CreateFileA(path, access, SHARE_ALL, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

BOOL WINAPI endByControlEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      AcquireSRWLockExclusive(&outputsLock);
      removeMarkedFiles();
      ReleaseSRWLockExclusive(&outputsLock);
      if (restoreConsoleAtSignal != nullptr) restoreConsoleAtSignal();
      break;
    default: break;
  }
  return FALSE;  // the system's handler ends the process
}

}  // namespace

void catchEndingSignals(void (*restoreConsole)()) {
  if (restoreConsole != nullptr) restoreConsoleAtSignal = restoreConsole;
  if (caught) return;
  caught = true;
  SetConsoleCtrlHandler(endByControlEvent, TRUE);
}

void failWritesPastFileSizeLimit() {}  // Windows has no file-size signal

void holdEndingSignals() { AcquireSRWLockExclusive(&outputsLock); }

void releaseEndingSignals() { ReleaseSRWLockExclusive(&outputsLock); }

bool hostNoEntry(const char* path) {
  if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) return false;
  DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND;
}

bool hostPlainFileIdentity(const char* path, FileIdentity& identity) {
  HANDLE file = openEntry(path, 0);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool plain = plainFileIdentity(file, identity);
  CloseHandle(file);
  return plain;
}

// The file is deleted through the very handle whose identity was checked: the name
// leaves when the run's own handles close, as the process ends.
void hostRemoveIfStill(const char* path, const FileIdentity& identity) {
  HANDLE file = openEntry(path, DELETE);
  if (file == INVALID_HANDLE_VALUE) return;
  FileIdentity now{};
  if (plainFileIdentity(file, now) && now.volume == identity.volume && now.file == identity.file) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
  }
  CloseHandle(file);
}
