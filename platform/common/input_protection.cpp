#include "platform/common/input_protection.h"

#include <vector>

#include "platform/common/dos_names.h"
#include "platform/common/file_slots.h"
#include "platform/common/host_files.h"
#include "platform/files.h"

namespace {

std::vector<FileIdentity> protectedFiles;
std::vector<std::string> protectedNames;

bool hasProtectedName(std::string_view name) {
  std::string_view own = lastComponent(name);
  for (const std::string& protectedName : protectedNames)
    if (equalIgnoringCase(own, protectedName)) return true;
  return false;
}

bool isProtectedFile(const FileIdentity& identity) {
  for (const FileIdentity& guarded : protectedFiles)
    if (sameFile(guarded, identity)) return true;
  return false;
}

}  // namespace

bool isRefused(std::string_view name, const std::string& path) {
  // A symbolic link reaches the file its last link names, existing or not.
  if (hasProtectedName(name) || hasProtectedName(hostLinkedPath(path))) return true;
  FileIdentity identity;
  if (!hostIdentity(path, identity)) return false;
  return isProtectedFile(identity) || isOpenForReading(identity) || isReservedOutput(identity);
}

void protectInputFile(std::string_view name) {
  FileIdentity identity;
  // A name that leads to no file yet adds nothing here.
  if (hostIdentity(hostPath(name), identity) && !isProtectedFile(identity))
    protectedFiles.push_back(identity);
}

void protectOpenInput(const TextInputFile& file) {
  const Slot* slot = openSlot(file.slot, SlotKind::TEXT_INPUT);
  if (slot != nullptr && slot->identified && !isProtectedFile(slot->identity))
    protectedFiles.push_back(slot->identity);
}

void protectInputName(std::string_view name) { protectedNames.emplace_back(name); }
