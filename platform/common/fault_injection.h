// Fault injection for the reliability tests, built in only with TAVIR_FAULT_INJECTION:
// every counted file operation calls injectedFault first. TAVIR_FAIL_AT=n fails the
// nth with TAVIR_FAIL_CODE (101 unless given), TAVIR_OP_COUNT_FILE receives the run's
// count of operations, and TAVIR_TRACE_FILE one line per operation: its kind, the
// slot it works on and its bytes in hex (the name for open, create and delete,
// "from>to" for rename, the text for a write).
#pragma once

#include <cstdint>
#include <string_view>

#ifdef TAVIR_FAULT_INJECTION
// Counts and traces one operation; true when it is to fail with `code`.
bool injectedFault(const char* kind, int32_t slot, std::string_view bytes, int& code,
                   std::string_view moreBytes = {});
#else
inline bool injectedFault(const char*, int32_t, std::string_view, int&, std::string_view = {}) {
  return false;
}
#endif
