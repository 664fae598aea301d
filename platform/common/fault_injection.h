// Fault injection for the reliability tests, built in only with TAVIR_FAULT_INJECTION
// and called only by the host primitives (platform/<host>/host_files.cpp), so that
// everything above them is the code every build runs. Each primitive is one counted
// operation. TAVIR_FAIL_AT=n fails the nth with TAVIR_FAIL_CODE (101 unless given);
// TAVIR_SIGNAL_AT=n raises the signal TAVIR_SIGNAL (SIGTERM unless given) just
// before the nth; TAVIR_HOST_CHUNK=n lets a read or a write take at most n bytes, as
// a pipe or a full disk may; TAVIR_OP_COUNT_FILE receives the run's count of operations, and
// TAVIR_TRACE_FILE one line per operation: its kind, the name of its file and its
// bytes, both in hex (the name for open, create and delete, "from>to" for rename, the
// bytes offered for a write).
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/common/host_files.h"

#ifdef TAVIR_FAULT_INJECTION
// Counts and traces an operation on a file by name; true when it is to fail with
// `code`. A rename gives both names.
bool injectedFault(const char* kind, std::string_view name, int& code, std::string_view to = {});
// The same for an operation on an open file, traced under the name it was opened by;
// `count` is cut to the chunk a read or write may take.
bool injectedFault(const char* kind, HostHandle handle, std::string_view bytes, int& code,
                   std::size_t* count = nullptr);
// Names the handle that an open or a create of `name` gave, for the trace.
void traceOpened(HostHandle handle, std::string_view name);
#else
inline bool injectedFault(const char*, std::string_view, int&, std::string_view = {}) {
  return false;
}
inline bool injectedFault(const char*, HostHandle, std::string_view, int&, std::size_t* = nullptr) {
  return false;
}
inline void traceOpened(HostHandle, std::string_view) {}
#endif
