#include "platform/common/fault_injection.h"

#ifdef TAVIR_FAULT_INJECTION

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/result_codes.h"

namespace {

long operationCount = 0;
long failAt = 0;
int failCode = WRITE_ERROR;
long signalAt = 0;
int signalNumber = SIGTERM;
std::size_t chunk = 0;  // 0: no limit
const char* countFile = nullptr;
std::FILE* traceFile = nullptr;
std::map<HostHandle, std::string> openedNames;

void writeOperationCount() {
  std::FILE* file = std::fopen(countFile, "wb");
  if (file == nullptr) return;
  std::fprintf(file, "%ld", operationCount);
  std::fclose(file);
}

// Read once, before main, so that every operation of the run is counted.
[[maybe_unused]] const bool faultSettingsRead = [] {
  if (const char* at = std::getenv("TAVIR_FAIL_AT")) failAt = std::atol(at);
  if (const char* code = std::getenv("TAVIR_FAIL_CODE")) failCode = std::atoi(code);
  if (const char* at = std::getenv("TAVIR_SIGNAL_AT")) signalAt = std::atol(at);
  if (const char* number = std::getenv("TAVIR_SIGNAL")) signalNumber = std::atoi(number);
  if (const char* most = std::getenv("TAVIR_HOST_CHUNK")) chunk = std::strtoul(most, nullptr, 10);
  countFile = std::getenv("TAVIR_OP_COUNT_FILE");
  if (countFile != nullptr && *countFile != '\0') std::atexit(writeOperationCount);
  const char* trace = std::getenv("TAVIR_TRACE_FILE");
  if (trace != nullptr && *trace != '\0') traceFile = std::fopen(trace, "ab");
  return true;
}();

void appendHex(std::string& line, std::string_view bytes) {
  static const char DIGITS[] = "0123456789abcdef";
  for (unsigned char c : bytes) {
    // The unsigned loop variable keeps both indexes within 0 to 15, for bytes above 127 too: 0xE9
    // gives e9.
    line += DIGITS[c >> 4];
    line += DIGITS[c & 15];
  }
}

// Written at once: a run may end in the middle of the operation.
void traceOperation(const char* kind, std::string_view name, std::string_view bytes) {
  if (traceFile == nullptr) return;
  std::string line = kind;
  line += ' ';
  appendHex(line, name);
  line += ' ';
  appendHex(line, bytes);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), traceFile);
  std::fflush(traceFile);
}

// The signal arrives before the operation is done, as one from outside could.
bool failsNow(int& code) {
  if (++operationCount == signalAt) std::raise(signalNumber);
  if (operationCount != failAt) return false;
  code = failCode;
  return true;
}

}  // namespace

bool injectedFault(const char* kind, std::string_view name, int& code, std::string_view to) {
  std::string names(name);
  if (std::string_view(kind) == "rename") names.append(">").append(to);
  traceOperation(kind, names, {});
  return failsNow(code);
}

bool injectedFault(const char* kind, HostHandle handle, std::string_view bytes, int& code,
                   std::size_t* count) {
  // The cut comes before the trace: with a chunk of 4, a write of 10 bytes is traced as its first
  // 4.
  if (count != nullptr && chunk != 0 && *count > chunk) *count = chunk;
  if (count != nullptr && std::string_view(kind) == "write") bytes = bytes.substr(0, *count);
  auto named = openedNames.find(handle);
  traceOperation(kind, named == openedNames.end() ? "?" : named->second, bytes);
  return failsNow(code);
}

// Assignment replaces the earlier name when the host gives a closed file's handle value out again.
void traceOpened(HostHandle handle, std::string_view name) { openedNames[handle] = name; }

#endif
