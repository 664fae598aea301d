// A trace of every counted file operation, for the fault sweep. The platform's files
// are compiled a second time with each counted operation renamed to real...; these
// wrappers take the operations' own names, write one trace line and hand over. So
// line n of the trace is the operation that TAVIR_FAIL_AT=n fails.
//
// A line: kind, slot, result code, and the operation's bytes in hex (the name for
// open, create and delete; "from>to" for rename; the text for a write).
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/files.h"

int realOpenTextInput(TextInputFile& file, std::string_view name);
int realReadTextLine(TextInputFile& file, char* buffer, std::size_t capacity,
                     std::size_t& length);
int realCloseTextInput(TextInputFile& file);
int realCreateTextOutput(TextOutputFile& file, std::string_view name);
int realWriteText(TextOutputFile& file, std::string_view text);
int realWriteLineEnd(TextOutputFile& file);
int realCloseTextOutput(TextOutputFile& file);
int realCreateBinaryOutput(BinaryOutputFile& file, std::string_view name);
int realWriteBinaryBlock(BinaryOutputFile& file, const uint8_t* bytes, std::size_t count,
                         std::size_t& written);
int realCloseBinaryOutput(BinaryOutputFile& file);
int realDeleteFile(std::string_view name);
int realRenameFile(std::string_view from, std::string_view to);

namespace {

int traceFd() {
  static const int fd = [] {
    const char* path = std::getenv("TAVIR_TRACE_FILE");
    if (path == nullptr || *path == '\0') return -1;
    return open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  }();
  return fd;
}

void appendHex(std::string& line, std::string_view bytes) {
  static const char DIGITS[] = "0123456789abcdef";
  for (unsigned char c : bytes) {
    line += DIGITS[c >> 4];
    line += DIGITS[c & 15];
  }
}

// Written at once: a run may end in the middle of the next operation.
int trace(const char* kind, int32_t slot, int code, std::string_view bytes) {
  int fd = traceFd();
  if (fd < 0) return code;
  std::string line = kind;
  line += ' ' + std::to_string(slot) + ' ' + std::to_string(code) + ' ';
  appendHex(line, bytes);
  line += '\n';
  ssize_t ignored = write(fd, line.data(), line.size());
  (void)ignored;
  return code;
}

}  // namespace

int openTextInput(TextInputFile& file, std::string_view name) {
  int code = realOpenTextInput(file, name);
  return trace("open", file.slot, code, name);
}

int readTextLine(TextInputFile& file, char* buffer, std::size_t capacity,
                 std::size_t& length) {
  int code = realReadTextLine(file, buffer, capacity, length);
  return trace("read", file.slot, code, {});
}

int closeTextInput(TextInputFile& file) {
  int32_t slot = file.slot;
  return trace("close", slot, realCloseTextInput(file), {});
}

int createTextOutput(TextOutputFile& file, std::string_view name) {
  int code = realCreateTextOutput(file, name);
  return trace("create", file.slot, code, name);
}

int writeText(TextOutputFile& file, std::string_view text) {
  return trace("write", file.slot, realWriteText(file, text), text);
}

int writeLineEnd(TextOutputFile& file) {
  return trace("write", file.slot, realWriteLineEnd(file), "\r\n");
}

int closeTextOutput(TextOutputFile& file) {
  int32_t slot = file.slot;
  return trace("close", slot, realCloseTextOutput(file), {});
}

int createBinaryOutput(BinaryOutputFile& file, std::string_view name) {
  int code = realCreateBinaryOutput(file, name);
  return trace("create", file.slot, code, name);
}

int writeBinaryBlock(BinaryOutputFile& file, const uint8_t* bytes, std::size_t count,
                     std::size_t& written) {
  int code = realWriteBinaryBlock(file, bytes, count, written);
  return trace("write", file.slot, code,
               std::string_view(reinterpret_cast<const char*>(bytes), count));
}

int closeBinaryOutput(BinaryOutputFile& file) {
  int32_t slot = file.slot;
  return trace("close", slot, realCloseBinaryOutput(file), {});
}

int deleteFile(std::string_view name) {
  return trace("delete", 0, realDeleteFile(name), name);
}

int renameFile(std::string_view from, std::string_view to) {
  std::string both(from);
  both += '>';
  both.append(to);
  return trace("rename", 0, realRenameFile(from, to), both);
}
