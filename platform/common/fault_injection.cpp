#include "platform/common/fault_injection.h"

#ifdef TAVIR_FAULT_INJECTION

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/result_codes.h"

namespace {

long operationCount = 0;
long failAt = 0;
int failCode = WRITE_ERROR;
const char* countFile = nullptr;
std::FILE* traceFile = nullptr;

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
  countFile = std::getenv("TAVIR_OP_COUNT_FILE");
  if (countFile != nullptr && *countFile != '\0') std::atexit(writeOperationCount);
  const char* trace = std::getenv("TAVIR_TRACE_FILE");
  if (trace != nullptr && *trace != '\0') traceFile = std::fopen(trace, "ab");
  return true;
}();

void appendHex(std::string& line, std::string_view bytes) {
  static const char DIGITS[] = "0123456789abcdef";
  for (unsigned char c : bytes) {
    line += DIGITS[c >> 4];
    line += DIGITS[c & 15];
  }
}

// Written at once: a run may end in the middle of the operation.
void traceOperation(const char* kind, int32_t slot, std::string_view bytes,
                    std::string_view moreBytes) {
  if (traceFile == nullptr) return;
  std::string line = kind;
  line += ' ' + std::to_string(slot) + ' ';
  appendHex(line, bytes);
  if (std::string_view(kind) == "rename") {  // both names, "from>to"
    appendHex(line, ">");
    appendHex(line, moreBytes);
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), traceFile);
  std::fflush(traceFile);
}

}  // namespace

bool injectedFault(const char* kind, int32_t slot, std::string_view bytes, int& code,
                   std::string_view moreBytes) {
  traceOperation(kind, slot, bytes, moreBytes);
  ++operationCount;
  if (operationCount != failAt) return false;
  code = failCode;
  return true;
}

#endif
