#include "platform/common/file_slots.h"

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/common/fault_injection.h"
#include "platform/files.h"

namespace {

struct Slot {
  SlotKind kind;
  HostHandle handle;
  std::size_t position;   // next byte to read
  std::size_t filled;     // bytes held in the buffer
  bool ended;             // physical end or Ctrl-Z reached
  bool failed;            // a flush failed: the output is lost
  FileIdentity identity;  // of an input, for the protection check
};

Slot slots[SLOT_COUNT + 1];
unsigned char buffers[SLOT_COUNT + 1][BUFFER_SIZE];
std::vector<FileIdentity> protectedFiles;
std::vector<std::string> protectedNames;

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.volume == b.volume && a.file == b.file;
}

bool hasProtectedName(std::string_view name) {
  for (const std::string& protectedName : protectedNames)
    if (equalIgnoringCase(lastComponent(name), protectedName)) return true;
  return false;
}

Slot* openSlot(int32_t index, SlotKind kind) {
  if (index < 1 || index > SLOT_COUNT || slots[index].kind != kind) return nullptr;
  return &slots[index];
}

// The window of an open input slot: its read position, and its bytes but the last.
InputWindow windowOf(int32_t index) {
  Slot& slot = slots[index];
  return InputWindow{buffers[index], &slot.position, slot.filled > 0 ? slot.filled - 1 : 0};
}

// Gives the file its slot's window for the short read, after a call that may have
// refilled, ended or closed the slot. The fault-injection build gives none, so that
// every read comes here and is counted.
void followSlot(TextInputFile& file) {
  file.window = InputWindow{};
#ifndef TAVIR_FAULT_INJECTION
  Slot* slot = openSlot(file.slot, SlotKind::TEXT_INPUT);
  if (slot != nullptr && !slot->ended) file.window = windowOf(file.slot);
#endif
}

int flushOutput(Slot& slot, unsigned char* buffer) {
  if (slot.failed) return WRITE_ERROR;
  std::size_t written;
  bool ok = hostWriteAll(slot.handle, buffer, slot.filled, written);
  slot.filled = 0;
  if (ok) return 0;
  slot.failed = true;
  return WRITE_ERROR;
}

// Kept out of line, so that the short path below stays short.
[[gnu::noinline]] int appendOutputSlowly(int32_t index, std::string_view text) {
  Slot& slot = slots[index];
  unsigned char* buffer = buffers[index];
  if (slot.failed) return WRITE_ERROR;
  while (!text.empty()) {
    std::size_t room = BUFFER_SIZE - slot.filled;
    std::size_t part = text.size() < room ? text.size() : room;
    std::memcpy(buffer + slot.filled, text.data(), part);
    slot.filled += part;
    text.remove_prefix(part);
    if (slot.filled == BUFFER_SIZE && flushOutput(slot, buffer) != 0) return WRITE_ERROR;
  }
  return 0;
}

// Most writes are short and leave room in the buffer; only one that fills it (and so
// flushes it, at the same byte as ever) takes the loop.
inline int appendOutput(int32_t index, std::string_view text) {
  Slot& slot = slots[index];
  if (slot.failed || text.size() >= BUFFER_SIZE - slot.filled)
    return appendOutputSlowly(index, text);
  std::memcpy(buffers[index] + slot.filled, text.data(), text.size());
  slot.filled += text.size();
  return 0;
}

// An injected failure of a write or close finds what was written before already in
// the file, as a real failure of the buffered write would.
bool injectedOutputFault(const char* kind, const TextOutputFile& file, std::string_view text,
                         int& code) {
  if (!injectedFault(kind, file.slot, text, code)) return false;
  Slot* slot = openSlot(file.slot, SlotKind::TEXT_OUTPUT);
  if (slot != nullptr) flushOutput(*slot, buffers[file.slot]);
  return true;
}

// Fills the input buffer anew; reaching the physical end sets `ended`.
[[gnu::noinline]] int refillInput(Slot& slot, unsigned char* buffer) {
  std::size_t got = 0;
  int code = hostRead(slot.handle, buffer, BUFFER_SIZE, got);
  if (code != 0) return code;
  slot.position = 0;
  slot.filled = got;
  if (got == 0) slot.ended = true;
  return 0;
}

int closeSlot(int32_t& handle, SlotKind kind) {
  Slot* slot = openSlot(handle, kind);
  if (slot == nullptr) return 0;
  int code = 0;
  if (kind == SlotKind::TEXT_OUTPUT) code = flushOutput(*slot, buffers[handle]);
  if (!hostClose(slot->handle) && kind != SlotKind::TEXT_INPUT && code == 0) code = WRITE_ERROR;
  slot->kind = SlotKind::FREE;
  handle = 0;
  return code;
}

}  // namespace

// ---- Slots, names and protection ---------------------------------------------------

int freeSlot() {
  for (int i = 1; i <= SLOT_COUNT; ++i)
    if (slots[i].kind == SlotKind::FREE) return i;
  return 0;
}

void claimSlot(int index, SlotKind kind, HostHandle handle, FileIdentity identity) {
  slots[index] = Slot{kind, handle, 0, 0, false, false, identity};
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

std::string_view lastComponent(std::string_view name) {
  std::size_t slash = name.find_last_of(hostBackslashSeparates() ? "/\\" : "/");
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// "*" matches any run of characters, dots included; "?" exactly one.
bool wildcardMatch(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t starAt = std::string_view::npos, resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
      ++p;
      ++n;
    } else if (starAt != std::string_view::npos) {
      p = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool isRefused(std::string_view name, const std::string& path) {
  if (hasProtectedName(name)) return true;
  FileIdentity identity;
  if (!hostIdentity(path, identity)) return false;
  for (const FileIdentity& guarded : protectedFiles)
    if (sameFile(guarded, identity)) return true;
  for (int i = 1; i <= SLOT_COUNT; ++i)
    if (slots[i].kind == SlotKind::TEXT_INPUT && sameFile(slots[i].identity, identity))
      return true;
  return false;
}

void protectIdentity(const FileIdentity& identity) {
  for (const FileIdentity& guarded : protectedFiles)
    if (sameFile(guarded, identity)) return;
  protectedFiles.push_back(identity);
}

void protectInputName(std::string_view name) { protectedNames.emplace_back(name); }

// ---- Text input ------------------------------------------------------------------

namespace {

// The end test on an open slot: an empty buffer is refilled first.
inline int slotAtEnd(Slot& slot, unsigned char* buffer, bool& atEnd) {
  if (!slot.ended && slot.position == slot.filled) {
    int code = refillInput(slot, buffer);
    if (code != 0) return code;
  }
  if (!slot.ended && buffer[slot.position] == CTRL_Z) slot.ended = true;
  atEnd = slot.ended;
  return 0;
}

}  // namespace

int textInputAtEnd(TextInputFile& file, bool& atEnd) {
  atEnd = true;
  Slot* slot = openSlot(file.slot, SlotKind::TEXT_INPUT);
  if (slot == nullptr) return INVALID_HANDLE;
  int code = slotAtEnd(*slot, buffers[file.slot], atEnd);
  followSlot(file);
  return code;
}

namespace {

// The general case: a line that runs past the buffer, a long line, a Ctrl-Z, the end.
[[gnu::noinline]] int readTextLineSlowly(Slot* slot, unsigned char* buffer, char* line,
                                         std::size_t capacity, std::size_t& length) {
  int code;
  while (!slot->ended) {
    if (slot->position == slot->filled) {
      code = refillInput(*slot, buffer);
      if (code != 0) return code;
      continue;
    }
    // Take the run of ordinary characters up to the next line end or Ctrl-Z.
    const unsigned char* start = buffer + slot->position;
    const unsigned char* stop = buffer + slot->filled;
    const unsigned char* p = findLineBreak(start, stop);
    std::size_t run = static_cast<std::size_t>(p - start);
    std::size_t keep = capacity - length < run ? capacity - length : run;
    if (keep > 0) std::memcpy(line + length, start, keep);
    length += keep;
    slot->position += run;
    if (p == stop) continue;
    if (*p == CTRL_Z) {
      slot->ended = true;
      break;
    }
    ++slot->position;
    if (*p == '\r') {
      // A line feed right after the carriage return belongs to the same line end,
      // even when it only arrives with the next buffer.
      if (slot->position == slot->filled) {
        code = refillInput(*slot, buffer);
        if (code != 0) return code;
      }
      if (slot->position < slot->filled && buffer[slot->position] == '\n') ++slot->position;
    }
    break;
  }
  return 0;
}

// The reads as the callers see them, but for the window they leave to the file.
int readLineFromSlot(TextInputFile& file, char* line, std::size_t capacity,
                     std::size_t& length) {
  length = 0;
  int code;
  if (injectedFault("read", file.slot, {}, code)) return code;
  Slot* slot = openSlot(file.slot, SlotKind::TEXT_INPUT);
  if (slot == nullptr) return INVALID_HANDLE;
  if (!slot->ended && takeUsualLine(windowOf(file.slot), line, capacity, length)) return 0;
  length = 0;
  return readTextLineSlowly(slot, buffers[file.slot], line, capacity, length);
}

int readLineFromSlotUnlessAtEnd(TextInputFile& file, char* line, std::size_t capacity,
                                std::size_t& length, bool& atEnd) {
  length = 0;
  atEnd = true;
  Slot* slot = openSlot(file.slot, SlotKind::TEXT_INPUT);
  if (slot == nullptr) return INVALID_HANDLE;
  unsigned char* buffer = buffers[file.slot];
  int code = slotAtEnd(*slot, buffer, atEnd);
  if (code != 0 || atEnd) return code;
  if (injectedFault("read", file.slot, {}, code)) return code;
  if (takeUsualLine(windowOf(file.slot), line, capacity, length)) return 0;
  length = 0;
  return readTextLineSlowly(slot, buffer, line, capacity, length);
}

}  // namespace

int readTextLine(TextInputFile& file, char* line, std::size_t capacity, std::size_t& length) {
  int code = readLineFromSlot(file, line, capacity, length);
  followSlot(file);
  return code;
}

int readTextLineUnlessAtEndSlowly(TextInputFile& file, char* line, std::size_t capacity,
                                  std::size_t& length, bool& atEnd) {
  int code = readLineFromSlotUnlessAtEnd(file, line, capacity, length, atEnd);
  followSlot(file);
  return code;
}

int closeTextInput(TextInputFile& file) {
  int code;
  if (injectedFault("close", file.slot, {}, code)) return code;
  code = closeSlot(file.slot, SlotKind::TEXT_INPUT);
  followSlot(file);
  return code;
}

// ---- Opening and creating ---------------------------------------------------------

int openTextInput(TextInputFile& file, std::string_view name) {
  file.slot = 0;
  int code;
  if (injectedFault("open", freeSlot(), name, code)) return code;
  int index = freeSlot();
  if (index == 0) return TOO_MANY_OPEN_FILES;
  HostHandle opened = 0;
  FileIdentity identity{};
  code = hostOpenInput(name, opened, identity);
  if (code != 0) return code;
  claimSlot(index, SlotKind::TEXT_INPUT, opened, identity);
  file.slot = index;
  followSlot(file);
  return 0;
}

namespace {

int createOutput(int32_t& handle, std::string_view name, SlotKind kind) {
  handle = 0;
  int index = freeSlot();
  if (index == 0) return TOO_MANY_OPEN_FILES;
  HostHandle created = 0;
  int code = hostCreate(name, created);
  if (code != 0) return code;
  claimSlot(index, kind, created, FileIdentity{});
  handle = index;
  return 0;
}

}  // namespace

int createTextOutput(TextOutputFile& file, std::string_view name) {
  file.slot = 0;
  int code;
  if (injectedFault("create", freeSlot(), name, code)) return code;
  return createOutput(file.slot, name, SlotKind::TEXT_OUTPUT);
}

int createBinaryOutput(BinaryOutputFile& file, std::string_view name) {
  file.slot = 0;
  int code;
  if (injectedFault("create", freeSlot(), name, code)) return code;
  return createOutput(file.slot, name, SlotKind::BINARY_OUTPUT);
}

// ---- Text output -----------------------------------------------------------------

namespace {

[[gnu::noinline]] int writeTextSlowly(TextOutputFile& file, std::string_view text) {
  int code;
  if (injectedOutputFault("write", file, text, code)) return code;
  if (openSlot(file.slot, SlotKind::TEXT_OUTPUT) == nullptr) return INVALID_HANDLE;
  return appendOutput(file.slot, text);
}

// The slot of an open text output whose buffer has room for `count` more bytes with
// one to spare, or null. Never in the fault-injection build, which counts every write.
inline Slot* roomyOutput(const TextOutputFile& file, std::size_t count) {
#ifndef TAVIR_FAULT_INJECTION
  int32_t index = file.slot;
  if (index >= 1 && index <= SLOT_COUNT) {
    Slot& slot = slots[index];
    if (slot.kind == SlotKind::TEXT_OUTPUT && !slot.failed && count < BUFFER_SIZE - slot.filled)
      return &slot;
  }
#else
  (void)file, (void)count;
#endif
  return nullptr;
}

}  // namespace

int writeText(TextOutputFile& file, std::string_view text) {
  Slot* slot = roomyOutput(file, text.size());
  if (slot == nullptr) return writeTextSlowly(file, text);
  unsigned char* end = buffers[file.slot] + slot->filled;
  slot->filled += text.size();
  std::memcpy(end, text.data(), text.size());  // last: nothing is kept across the call
  return 0;
}

int writeLineEnd(TextOutputFile& file) {
  Slot* slot = roomyOutput(file, 2);
  if (slot == nullptr) return writeTextSlowly(file, "\r\n");
  unsigned char* end = buffers[file.slot] + slot->filled;
  end[0] = '\r';
  end[1] = '\n';
  slot->filled += 2;
  return 0;
}

namespace {

[[gnu::noinline]] int writeTextLineSlowly(TextOutputFile& file, std::string_view text) {
  int code;
  if (injectedOutputFault("write", file, text, code)) return code;
  if (openSlot(file.slot, SlotKind::TEXT_OUTPUT) == nullptr) return INVALID_HANDLE;
  code = appendOutput(file.slot, text);
  if (code != 0) return code;
  if (injectedOutputFault("write", file, "\r\n", code)) return code;
  return appendOutput(file.slot, "\r\n");
}

}  // namespace

// A line that leaves room in the buffer is copied with its CR LF in one go; a line
// that fills the buffer, and every line the fault-injection build counts as its two
// writes, takes the general path.
int writeTextLine(TextOutputFile& file, std::string_view text) {
  Slot* slot = roomyOutput(file, text.size() + 2);
  if (slot == nullptr) return writeTextLineSlowly(file, text);
  unsigned char* end = buffers[file.slot] + slot->filled;
  slot->filled += text.size() + 2;
  end[text.size()] = '\r';
  end[text.size() + 1] = '\n';
  // The copy comes last, so that nothing has to be kept across the call.
  std::memcpy(end, text.data(), text.size());
  return 0;
}

namespace {

// The longest run of blanks put with fixed-size stores.
constexpr std::size_t MOST_BLANKS = 32;

// The line is built whole, so that it is written, counted and traced as writeTextLine
// writes it. Only a line that fills the buffer, and every line of the fault-injection
// build, comes here.
[[gnu::noinline]] int writeTextLineAfterBlanksSlowly(TextOutputFile& file, std::size_t blanks,
                                                     std::string_view text) {
  std::string line(blanks, ' ');
  line += text;
  return writeTextLineSlowly(file, line);
}

}  // namespace

// Much as writeTextLine, but the line is put straight into the buffer: a full run of
// blanks first (those past `blanks` are overwritten by the text and the line end, or
// lie past the end of what is written), then the line end, and the copy last.
int writeTextLineAfterBlanks(TextOutputFile& file, std::size_t blanks, std::string_view text) {
  Slot* slot = blanks <= MOST_BLANKS ? roomyOutput(file, MOST_BLANKS + text.size() + 2) : nullptr;
  if (slot == nullptr) return writeTextLineAfterBlanksSlowly(file, blanks, text);
  unsigned char* end = buffers[file.slot] + slot->filled;
  slot->filled += blanks + text.size() + 2;
  std::memset(end, ' ', MOST_BLANKS);
  end += blanks;
  end[text.size()] = '\r';
  end[text.size() + 1] = '\n';
  std::memcpy(end, text.data(), text.size());
  return 0;
}

// The fault-injection build takes the lines one by one, so that each is counted and
// traced as its two writes.
int writeTextLines(TextOutputFile& file, std::string_view lines) {
#ifdef TAVIR_FAULT_INJECTION
  while (!lines.empty()) {
    std::size_t end = lines.find("\r\n");
    if (end == std::string_view::npos) end = lines.size();
    int code = writeTextLineSlowly(file, lines.substr(0, end));
    if (code != 0) return code;
    lines.remove_prefix(end + 2 < lines.size() ? end + 2 : lines.size());
  }
  return 0;
#else
  if (lines.empty()) return 0;
  if (openSlot(file.slot, SlotKind::TEXT_OUTPUT) == nullptr) return INVALID_HANDLE;
  return appendOutput(file.slot, lines);
#endif
}

#ifndef TAVIR_FAULT_INJECTION
namespace {

// The first CR, LF, Ctrl-Z or `stopByte` at or after `p`, or `stop`.
const unsigned char* findLineBreakOr(const unsigned char* p, const unsigned char* stop,
                                     unsigned char stopByte) {
#if defined(__SSE2__)
  const __m128i other = _mm_set1_epi8(static_cast<char>(stopByte));
  while (stop - p >= 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    unsigned mask = lineBreakBits(bytes) |
                    static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, other)));
    if (mask != 0) return p + std::countr_zero(mask);
    p += 16;
  }
#endif
  while (p < stop && *p != '\r' && *p != '\n' && *p != CTRL_Z && *p != stopByte) ++p;
  return p;
}

}  // namespace
#endif

int copyTextLines(TextInputFile& input, TextOutputFile& output, std::size_t capacity,
                  char stopByte) {
#ifdef TAVIR_FAULT_INJECTION
  (void)input, (void)output, (void)capacity, (void)stopByte;
  return 0;
#else
  Slot* from = openSlot(input.slot, SlotKind::TEXT_INPUT);
  Slot* to = openSlot(output.slot, SlotKind::TEXT_OUTPUT);
  if (from == nullptr || to == nullptr || from->ended) return 0;
  unsigned char* buffer = buffers[input.slot];
  const unsigned char* start = buffer + from->position;
  const unsigned char* stop = buffer + from->filled;
  const unsigned char* lineStart = start;
  unsigned char other = static_cast<unsigned char>(stopByte);
  for (;;) {
    const unsigned char* p = findLineBreakOr(lineStart, stop, other);
    if (stop - p < 2 || p[0] != '\r' || p[1] != '\n') break;
    if (static_cast<std::size_t>(p - lineStart) > capacity) break;
    lineStart = p + 2;
  }
  std::size_t copied = static_cast<std::size_t>(lineStart - start);
  if (copied == 0) return 0;
  from->position += copied;
  return appendOutput(output.slot, std::string_view(reinterpret_cast<const char*>(start), copied));
#endif
}

int flushTextOutput(TextOutputFile& file) {
  Slot* slot = openSlot(file.slot, SlotKind::TEXT_OUTPUT);
  if (slot == nullptr) return INVALID_HANDLE;
  return flushOutput(*slot, buffers[file.slot]);
}

int closeTextOutput(TextOutputFile& file) {
  int code;
  if (injectedOutputFault("close", file, {}, code)) return code;
  return closeSlot(file.slot, SlotKind::TEXT_OUTPUT);
}

// ---- Binary output ---------------------------------------------------------------

int writeBinaryBlock(BinaryOutputFile& file, const uint8_t* bytes, std::size_t count,
                     std::size_t& written) {
  written = 0;
  int code;
  std::string_view block(reinterpret_cast<const char*>(bytes), count);
  if (injectedFault("write", file.slot, block, code)) return code;
  Slot* slot = openSlot(file.slot, SlotKind::BINARY_OUTPUT);
  if (slot == nullptr) return INVALID_HANDLE;
  return hostWriteAll(slot->handle, bytes, count, written) ? 0 : WRITE_ERROR;
}

int closeBinaryOutput(BinaryOutputFile& file) {
  int code;
  if (injectedFault("close", file.slot, {}, code)) return code;
  return closeSlot(file.slot, SlotKind::BINARY_OUTPUT);
}
