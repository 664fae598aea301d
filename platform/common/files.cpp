// The file calls of platform/files.h, written once for every host over the host's
// primitives (platform/common/host_files.h): slots and buffers, CR LF text lines, the
// refusals that protect the run's inputs.
#include "platform/files.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/common/dos_names.h"
#include "platform/common/ending_signals.h"
#include "platform/common/file_slots.h"
#include "platform/common/host_files.h"
#include "platform/common/input_protection.h"

namespace {

// Hands the whole buffer to the host, which may take it in parts.
int flushOutput(Slot& slot, unsigned char* buffer) {
  if (slot.failed) return WRITE_ERROR;
  std::size_t done = 0;
  int code = 0;
  while (code == 0 && done < slot.filled) {
    std::size_t written = 0;
    code = hostWrite(slot.handle, buffer + done, slot.filled - done, written);
    done += written;
  }
  slot.filled = 0;
  if (code != 0) {
    slot.failed = true;
    slot.buffering = false;
  }
  return code;
}

// A text that fills the buffer flushes it, at the same byte as ever; an output that
// writes through hands each text over at once.
[[gnu::noinline]] int appendOutputFlushing(int32_t index, std::string_view text) {
  Slot& slot = slots[index];
  unsigned char* buffer = buffers[index];
  if (slot.failed) return WRITE_ERROR;
  while (!text.empty()) {
    std::size_t room = BUFFER_SIZE - slot.filled;
    std::size_t part = text.size() < room ? text.size() : room;
    std::memcpy(buffer + slot.filled, text.data(), part);
    slot.filled += part;
    text.remove_prefix(part);
    if (slot.filled == BUFFER_SIZE) {
      int code = flushOutput(slot, buffer);
      if (code != 0) return code;
    }
  }
  return slot.buffering ? 0 : flushOutput(slot, buffer);
}

inline int appendOutput(int32_t index, std::string_view text) {
  Slot& slot = slots[index];
  if (!slot.buffering || text.size() >= BUFFER_SIZE - slot.filled)
    return appendOutputFlushing(index, text);
  std::memcpy(buffers[index] + slot.filled, text.data(), text.size());
  slot.filled += text.size();
  return 0;
}

// Fills the input buffer anew. The physical end ends the input; a Ctrl-Z ends the
// buffer's data where it stands, and the input once that is read.
[[gnu::noinline]] int refillInput(int32_t index) {
  Slot& slot = slots[index];
  std::size_t got = 0;
  int code = hostRead(slot.handle, buffers[index], BUFFER_SIZE, got);
  if (code != 0) return code;
  slot.position = 0;
  slot.filled = got;
  if (got == 0) slot.ended = true;
  if (const void* z = std::memchr(buffers[index], CTRL_Z, got)) {
    slot.filled = static_cast<std::size_t>(static_cast<const unsigned char*>(z) - buffers[index]);
    slot.lastBuffer = true;
  }
  showWindow(index);
  return 0;
}

// Gives the input a byte to read, unless it is at its end.
inline int fillIfEmpty(int32_t index) {
  Slot& slot = slots[index];
  if (slot.ended || slot.position < slot.filled) return 0;
  if (!slot.lastBuffer) {
    int code = refillInput(index);
    if (code != 0 || slot.ended || slot.position < slot.filled) return code;
  }
  slot.ended = true;
  showWindow(index);
  return 0;
}

int closeSlot(int32_t& handle, SlotKind kind) {
  Slot* slot = openSlot(handle, kind);
  if (slot == nullptr) return 0;
  int code = kind == SlotKind::TEXT_OUTPUT ? flushOutput(*slot, buffers[handle]) : 0;
  int closed = hostClose(slot->handle);
  releaseSlot(handle);
  handle = 0;
  return code != 0 ? code : closed;
}

// The host's path for a name that a create, delete or rename may touch: one that
// names no protected input. Otherwise the refusal's code.
int pathUnlessProtected(std::string_view name, std::string& path) {
  if (name.empty()) return FILE_NOT_FOUND;
  path = hostPath(name);
  return isRefused(name, path) ? ACCESS_DENIED : 0;
}

}  // namespace

// ---- Text input ------------------------------------------------------------------

int openTextInput(TextInputFile& file, std::string_view name) {
  file.slot = 0;
  if (name.empty()) return FILE_NOT_FOUND;
  int index = freeSlot();
  if (index == 0) return TOO_MANY_OPEN_FILES;
  HostHandle opened = 0;
  FileIdentity identity{};
  int code = hostOpenInput(hostPath(name), opened, identity);
  if (code != 0) return code;
  claimSlot(index, SlotKind::TEXT_INPUT, opened, identity);
  file.slot = index;
  return 0;
}

int openTextInputUnlessWritten(TextInputFile& file, std::string_view name) {
  int code = openTextInput(file, name);
  if (code != 0) return code;
  const FileIdentity& identity = slots[file.slot].identity;
  for (int i = 1; i <= SLOT_COUNT; ++i) {
    const Slot& slot = slots[i];
    bool output = slot.kind == SlotKind::TEXT_OUTPUT || slot.kind == SlotKind::BINARY_OUTPUT;
    if (output && slot.identified && sameFile(slot.identity, identity)) {
      closeTextInput(file);
      return ACCESS_DENIED;
    }
  }
  return 0;
}

int readTextLinePlainly(TextInputFile& file, char* line, std::size_t capacity, std::size_t& length,
                        bool& atEnd) {
  length = 0;
  atEnd = true;
  Slot* slot = openSlot(file.slot, SlotKind::TEXT_INPUT);
  if (slot == nullptr) return INVALID_HANDLE;
  unsigned char* buffer = buffers[file.slot];
  int code = fillIfEmpty(file.slot);
  if (code != 0) return code;
  atEnd = slot->ended;
  while (!slot->ended) {
    // Take the run of ordinary characters up to the next line end.
    const unsigned char* start = buffer + slot->position;
    const unsigned char* stop = buffer + slot->filled;
    const unsigned char* p = findLineBreak(start, stop, '\r');
    std::size_t run = static_cast<std::size_t>(p - start);
    std::size_t keep = capacity - length < run ? capacity - length : run;
    if (keep > 0) std::memcpy(line + length, start, keep);
    length += keep;
    slot->position += run;
    if (p == stop) {
      if ((code = fillIfEmpty(file.slot)) != 0) return code;
      continue;
    }
    ++slot->position;
    if (*p == '\r') {
      // A line feed right after the carriage return belongs to the same line end,
      // even when it only arrives with the next buffer.
      if ((code = fillIfEmpty(file.slot)) != 0) return code;
      if (slot->position < slot->filled && buffer[slot->position] == '\n') ++slot->position;
    }
    break;
  }
  return 0;
}

int rewindTextInput(TextInputFile& file) {
  Slot* slot = openSlot(file.slot, SlotKind::TEXT_INPUT);
  if (slot == nullptr) return INVALID_HANDLE;
  int code = hostRewind(slot->handle);
  if (code != 0) return code;
  slot->position = slot->filled = 0;
  slot->ended = slot->lastBuffer = false;
  showWindow(file.slot);
  return 0;
}

namespace {

// English letters from the rarest to the most common.
constexpr std::string_view LETTERS_BY_FREQUENCY = "zqxjkvbpygfwmucldrhsnioate";

std::size_t rarestLetter(std::string_view word) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < word.size(); ++i)
    if (LETTERS_BY_FREQUENCY.find(lowerAscii(word[i])) <
        LETTERS_BY_FREQUENCY.find(lowerAscii(word[best])))
      best = i;
  return best;
}

bool holdsWordAt(const unsigned char* p, std::string_view word) {
  for (std::size_t i = 0; i < word.size(); ++i)
    if (lowerAscii(static_cast<char>(p[i])) != lowerAscii(word[i])) return false;
  return true;
}

bool holdsWord(std::string_view line, std::string_view word) {
  for (std::size_t at = 0; at + word.size() <= line.size(); ++at)
    if (holdsWordAt(reinterpret_cast<const unsigned char*>(line.data()) + at, word)) return true;
  return false;
}

bool isLineBreak(unsigned char c) { return c == '\r' || c == '\n'; }

struct LineSearch {
  std::string_view word;
  std::size_t key;  // the letter looked for
  std::size_t capacity;
  void (*take)(std::string_view, void*);
  void* context;
  std::string head;  // the kept part of a line that the last buffer ended inside
};

// Where the next byte `c` of bytes[at, to) stands, or `to` (also when `at` is past it).
std::size_t nextByte(const unsigned char* bytes, std::size_t at, std::size_t to, char c) {
  if (at >= to) return to;
  const void* found = std::memchr(bytes + at, static_cast<unsigned char>(c), to - at);
  return found == nullptr
             ? to
             : static_cast<std::size_t>(static_cast<const unsigned char*>(found) - bytes);
}

// The lines that begin and end inside bytes[from, to), `to` being a line break. The
// word's rarest letter is looked for in either case by the library's byte search, each
// case on its own, from where the last search of that case stopped.
void searchWholeLines(LineSearch& s, const unsigned char* bytes, std::size_t from, std::size_t to) {
  const char lower = lowerAscii(s.word[s.key]);
  const char upper = static_cast<char>(lower - 'a' + 'A');
  std::size_t nextLower = nextByte(bytes, from, to, lower);
  std::size_t nextUpper = nextByte(bytes, from, to, upper);
  std::size_t at = from;
  for (;;) {
    if (nextLower < at) nextLower = nextByte(bytes, at, to, lower);
    if (nextUpper < at) nextUpper = nextByte(bytes, at, to, upper);
    std::size_t hit = std::min(nextLower, nextUpper);
    if (hit >= to) return;
    at = hit + 1;
    if (hit < from + s.key || hit - s.key + s.word.size() > to) continue;
    std::size_t start = hit - s.key;
    if (!holdsWordAt(bytes + start, s.word)) continue;
    std::size_t lineStart = start;
    while (lineStart > from && !isLineBreak(bytes[lineStart - 1])) --lineStart;
    std::size_t lineEnd =
        static_cast<std::size_t>(findLineBreak(bytes + start, bytes + to, '\r') - bytes);
    std::string_view line(reinterpret_cast<const char*>(bytes) + lineStart, lineEnd - lineStart);
    line = line.substr(0, s.capacity);
    if (holdsWord(line, s.word)) s.take(line, s.context);
    at = lineEnd;
  }
}

void takeHeadIfItHolds(LineSearch& s) {
  if (holdsWord(s.head, s.word)) s.take(s.head, s.context);
  s.head.clear();
}

// A buffer: the end of the line the last one ended inside, the lines within it, and
// the start of the line it ends inside.
void searchBuffer(LineSearch& s, const unsigned char* bytes, std::size_t count) {
  std::size_t first = static_cast<std::size_t>(findLineBreak(bytes, bytes + count, '\r') - bytes);
  std::size_t keep = s.capacity - std::min(s.capacity, s.head.size());
  s.head.append(reinterpret_cast<const char*>(bytes), std::min(first, keep));
  if (first == count) return;
  takeHeadIfItHolds(s);
  std::size_t last = count;
  while (!isLineBreak(bytes[last - 1])) --last;
  searchWholeLines(s, bytes, first + 1, last - 1);
  s.head.assign(reinterpret_cast<const char*>(bytes) + last, std::min(count - last, s.capacity));
}

// Reads the input's next bytes into its buffer until the buffer is full, a read gives
// nothing (the physical end) or a Ctrl-Z comes, which ends the data where it stands.
// `last` when the input holds no more.
int fillForSearch(const Slot& slot, unsigned char* buffer, std::size_t& count, bool& last) {
  count = 0;
  last = false;
  while (count < BUFFER_SIZE) {
    std::size_t got = 0;
    int code = hostRead(slot.handle, buffer + count, BUFFER_SIZE - count, got);
    if (code != 0) return code;
    const void* z = std::memchr(buffer + count, CTRL_Z, got);
    if (got == 0 || z != nullptr) {
      if (z != nullptr)
        count = static_cast<std::size_t>(static_cast<const unsigned char*>(z) - buffer);
      last = true;
      return 0;
    }
    count += got;
  }
  return 0;
}

}  // namespace

int findLinesHolding(TextInputFile& file, std::string_view word, std::size_t capacity,
                     void (*take)(std::string_view line, void* context), void* context) {
  Slot* slot = openSlot(file.slot, SlotKind::TEXT_INPUT);
  if (slot == nullptr) return INVALID_HANDLE;
  LineSearch search{word, rarestLetter(word), capacity, take, context, {}};
  unsigned char* buffer = buffers[file.slot];
  bool first = true;
  std::size_t count = 0;
  for (;;) {
    bool last = false;
    int code = fillForSearch(*slot, buffer, count, last);
    if (code != 0) return code;
    if (count > 0) searchBuffer(search, buffer, count);
    if (last) break;
    first = false;
  }
  takeHeadIfItHolds(search);
  if (!first) return rewindTextInput(file);
  // The whole input lies in its buffer, as a refill would have left it: the reading
  // starts there and reads nothing again.
  slot->position = 0;
  slot->filled = count;
  slot->ended = false;
  slot->lastBuffer = true;
  showWindow(file.slot);
  return 0;
}

int closeTextInput(TextInputFile& file) { return closeSlot(file.slot, SlotKind::TEXT_INPUT); }

// ---- Creating ----------------------------------------------------------------------

namespace {

// Two open outputs that are one file (named alike, or through another spelling or
// folder) must leave it as unbuffered writes would, each at its own handle's position:
// the open one hands over what it holds before the create empties the file, and from
// then on both write through. No other output loses its buffer.
bool writeThroughOutputsOf(const FileIdentity& identity) {
  bool any = false;
  for (int i = 1; i <= SLOT_COUNT; ++i) {
    Slot& slot = slots[i];
    bool output = slot.kind == SlotKind::TEXT_OUTPUT || slot.kind == SlotKind::BINARY_OUTPUT;
    if (!output || !slot.identified || !sameFile(slot.identity, identity)) continue;
    // A failed flush shows at that output's next write.
    if (slot.kind == SlotKind::TEXT_OUTPUT) flushOutput(slot, buffers[i]);
    slot.buffering = false;
    any = true;
  }
  return any;
}

int createOutput(int32_t& handle, std::string_view name, SlotKind kind, bool plainOnly = false) {
  handle = 0;
  std::string path;
  int code = pathUnlessProtected(name, path);
  if (code != 0) return code;
  FileIdentity identity{};
  if (plainOnly && hostEntryExists(path) && !hostPlainFileIdentity(path.c_str(), identity))
    return ACCESS_DENIED;
  int index = freeSlot();
  if (index == 0) return TOO_MANY_OPEN_FILES;
  bool existed = hostIdentity(path, identity);
  bool shared = existed && writeThroughOutputsOf(identity);
  HostHandle created = 0;
  // A signal removes the output from the moment it exists (platform/process.h).
  bool held = holdEndingSignalsToCreate(path);
  code = hostCreate(path, created);
  if (code != 0) {
    if (held) markCreatedOutputAndRelease(nullptr);
    return code;
  }
  // Emptying a file keeps its identity; a new one is looked up.
  bool identified = existed || hostIdentity(path, identity);
  claimSlot(index, kind, created, identity, identified);
  if (shared) slots[index].buffering = false;
  OutputRecord& record = recordOutput(name, path, identity, identified, existed);
  if (held) markCreatedOutputAndRelease(&record);
  handle = index;
  return 0;
}

// The latest record of each name is the one a name stands for.
OutputRecord* latestOutputRecord(std::string_view name) {
  OutputRecord* latest = nullptr;
  for (OutputRecord& record : outputRecords)
    if (record.used && record.name == name && (latest == nullptr || record.order > latest->order))
      latest = &record;
  return latest;
}

bool recordsShareFile(const OutputRecord& a, const OutputRecord& b) {
  return &a != &b && a.identified && b.identified && sameFile(a.identity, b.identity);
}

// An unfinished output that is the error listing's file is the error listing's too.
bool sharesReportsFile(const OutputRecord& output) {
  for (const OutputRecord& record : outputRecords)
    if (record.used && record.report && recordsShareFile(record, output)) return true;
  return false;
}

void removeRecordedOutput(OutputRecord& record) {
  record.unfinished = false;
  if (record.path[0] != '\0' && !sharesReportsFile(record)) hostDeletePlainFile(record.path);
}

}  // namespace

int createTextOutput(TextOutputFile& file, std::string_view name) {
  return createOutput(file.slot, name, SlotKind::TEXT_OUTPUT);
}

int createPlainTextOutput(TextOutputFile& file, std::string_view name) {
  return createOutput(file.slot, name, SlotKind::TEXT_OUTPUT, true);
}

int createBinaryOutput(BinaryOutputFile& file, std::string_view name) {
  return createOutput(file.slot, name, SlotKind::BINARY_OUTPUT);
}

// ---- Text output -----------------------------------------------------------------

namespace {

// The slot of an open text output whose buffer has room for `count` more bytes with
// one to spare, or null: then the text goes the general way, which flushes a full
// buffer, writes through and reports a closed or failed output.
inline Slot* outputWithRoomFor(const TextOutputFile& file, std::size_t count) {
  int32_t index = file.slot;
  if (index >= 1 && index <= SLOT_COUNT) {
    Slot& slot = slots[index];
    if (slot.kind == SlotKind::TEXT_OUTPUT && slot.buffering && count < BUFFER_SIZE - slot.filled)
      return &slot;
  }
  return nullptr;
}

[[gnu::noinline]] int appendToOutput(const TextOutputFile& file, std::string_view text,
                                     std::string_view more = {}) {
  if (openSlot(file.slot, SlotKind::TEXT_OUTPUT) == nullptr) return INVALID_HANDLE;
  int code = appendOutput(file.slot, text);
  return code != 0 || more.empty() ? code : appendOutput(file.slot, more);
}

}  // namespace

int writeText(TextOutputFile& file, std::string_view text) {
  Slot* slot = outputWithRoomFor(file, text.size());
  if (slot == nullptr) return appendToOutput(file, text);
  unsigned char* end = buffers[file.slot] + slot->filled;
  slot->filled += text.size();
  std::memcpy(end, text.data(), text.size());
  return 0;
}

int writeLineEnd(TextOutputFile& file) {
  Slot* slot = outputWithRoomFor(file, 2);
  if (slot == nullptr) return appendToOutput(file, "\r\n");
  unsigned char* end = buffers[file.slot] + slot->filled;
  end[0] = '\r';
  end[1] = '\n';
  slot->filled += 2;
  return 0;
}

int writeTextLine(TextOutputFile& file, std::string_view text) {
  Slot* slot = outputWithRoomFor(file, text.size() + 2);
  if (slot == nullptr) return appendToOutput(file, text, "\r\n");
  unsigned char* end = buffers[file.slot] + slot->filled;
  slot->filled += text.size() + 2;
  end[text.size()] = '\r';
  end[text.size() + 1] = '\n';
  std::memcpy(end, text.data(), text.size());
  return 0;
}

namespace {

// The longest run of blanks put with fixed-size stores.
constexpr std::size_t MOST_BLANKS = 32;

[[gnu::noinline]] int writeTextLineAfterBlanksInParts(TextOutputFile& file, std::size_t blanks,
                                                      std::string_view text) {
  std::string line(blanks, ' ');
  line += text;
  return appendToOutput(file, line, "\r\n");
}

}  // namespace

// Much as writeTextLine, but the line is put straight into the buffer: a full run of
// blanks first (those past `blanks` are overwritten by the text and the line end, or
// lie past the end of what is written), then the line end, and the copy last.
int writeTextLineAfterBlanks(TextOutputFile& file, std::size_t blanks, std::string_view text) {
  Slot* slot =
      blanks <= MOST_BLANKS ? outputWithRoomFor(file, MOST_BLANKS + text.size() + 2) : nullptr;
  if (slot == nullptr) return writeTextLineAfterBlanksInParts(file, blanks, text);
  unsigned char* end = buffers[file.slot] + slot->filled;
  slot->filled += blanks + text.size() + 2;
  std::memset(end, ' ', MOST_BLANKS);
  end += blanks;
  end[text.size()] = '\r';
  end[text.size() + 1] = '\n';
  std::memcpy(end, text.data(), text.size());
  return 0;
}

int writeTextLines(TextOutputFile& file, std::string_view lines) {
  if (lines.empty()) return 0;
  return appendToOutput(file, lines);
}

int copyTextLines(TextInputFile& input, TextOutputFile& output, std::size_t capacity, char stopByte,
                  std::size_t& lines) {
  lines = 0;
  Slot* from = openSlot(input.slot, SlotKind::TEXT_INPUT);
  Slot* to = openSlot(output.slot, SlotKind::TEXT_OUTPUT);
  if (from == nullptr || to == nullptr || from->ended) return 0;
  unsigned char* buffer = buffers[input.slot];
  const unsigned char* start = buffer + from->position;
  const unsigned char* stop = buffer + from->filled;
  const unsigned char* lineStart = start;
  unsigned char other = static_cast<unsigned char>(stopByte);
  for (;;) {
    const unsigned char* p = findLineBreak(lineStart, stop, other);
    if (stop - p < 2 || p[0] != '\r' || p[1] != '\n') break;
    if (static_cast<std::size_t>(p - lineStart) > capacity) break;
    lineStart = p + 2;
    ++lines;
  }
  std::size_t copied = static_cast<std::size_t>(lineStart - start);
  if (copied == 0) return 0;
  from->position += copied;
  return appendOutput(output.slot, std::string_view(reinterpret_cast<const char*>(start), copied));
}

int flushTextOutput(TextOutputFile& file) {
  Slot* slot = openSlot(file.slot, SlotKind::TEXT_OUTPUT);
  if (slot == nullptr) return INVALID_HANDLE;
  return flushOutput(*slot, buffers[file.slot]);
}

int closeTextOutput(TextOutputFile& file) { return closeSlot(file.slot, SlotKind::TEXT_OUTPUT); }

// ---- Binary output ---------------------------------------------------------------

int writeBinaryBlock(BinaryOutputFile& file, const uint8_t* bytes, std::size_t count,
                     std::size_t& written) {
  written = 0;
  Slot* slot = openSlot(file.slot, SlotKind::BINARY_OUTPUT);
  if (slot == nullptr) return INVALID_HANDLE;
  int code = 0;
  while (code == 0 && written < count) {
    std::size_t part = 0;
    code = hostWrite(slot->handle, bytes + written, count - written, part);
    written += part;
  }
  return code;
}

int closeBinaryOutput(BinaryOutputFile& file) {
  return closeSlot(file.slot, SlotKind::BINARY_OUTPUT);
}

// ---- Names as a whole --------------------------------------------------------------

int removeFile(std::string_view name) {
  std::string path;
  int code = pathUnlessProtected(name, path);
  return code != 0 ? code : hostDeletePlainFile(path.c_str());
}

int renameFile(std::string_view from, std::string_view to) {
  std::string source, target;
  int code = pathUnlessProtected(from, source);
  if (code == 0 && isRefused(to, target = hostPath(to))) code = ACCESS_DENIED;
  // Only a plain file is moved: a device, FIFO or link keeps its name.
  FileIdentity identity;
  if (code == 0 && hostEntryExists(source) && !hostPlainFileIdentity(source.c_str(), identity))
    code = ACCESS_DENIED;
  return code != 0 ? code : hostRename(source, target);
}

// ---- The run's outputs -------------------------------------------------------------

bool sharesFile(std::string_view name) {
  const OutputRecord* output = latestOutputRecord(name);
  if (output == nullptr) return false;
  for (const OutputRecord& record : outputRecords)
    if (record.used && recordsShareFile(record, *output)) return true;
  return false;
}

bool outputsShareFile(std::string_view a, std::string_view b) {
  const OutputRecord* first = latestOutputRecord(a);
  const OutputRecord* second = latestOutputRecord(b);
  return first != nullptr && second != nullptr &&
         (first == second || recordsShareFile(*first, *second));
}

void reserveOutput(const TextOutputFile& file) {
  if (Slot* slot = openSlot(file.slot, SlotKind::TEXT_OUTPUT)) slot->reserved = true;
}

void markUnfinished(std::string_view name) {
  if (OutputRecord* record = latestOutputRecord(name)) record->unfinished = true;
}

void markFinished(std::string_view name) {
  if (OutputRecord* record = latestOutputRecord(name)) record->unfinished = false;
}

void markReport(std::string_view name) {
  if (OutputRecord* record = latestOutputRecord(name)) record->report = true;
}

void removeIfUnfinished(std::string_view name) {
  OutputRecord* record = latestOutputRecord(name);
  if (record != nullptr && record->unfinished) removeRecordedOutput(*record);
}

void removeUnfinishedFiles() {
  for (OutputRecord& record : outputRecords)
    if (record.used && record.unfinished) removeRecordedOutput(record);
}

bool namesReachOneFile(std::string_view a, std::string_view b) {
  FileIdentity first, second;
  return hostIdentity(hostPath(a), first) && hostIdentity(hostPath(b), second) &&
         sameFile(first, second);
}

bool reachesFileWithBytes(std::string_view name) {
  return !name.empty() && hostHoldsBytes(hostPath(name));
}

bool directoryEntryExists(std::string_view pattern) {
  std::string_view last = lastComponent(pattern);
  if (last.empty()) return false;
  if (last.find_first_of("*?") == std::string_view::npos) return hostEntryExists(hostPath(pattern));
  std::vector<std::string> names;
  hostListFolder(hostPath(pattern.substr(0, pattern.size() - last.size())), names);
  for (const std::string& name : names)
    if (wildcardMatch(last, name)) return true;
  return false;
}

std::size_t hostFileName(std::string_view name, char* out, std::size_t capacity) {
  std::string path = hostPath(name);
  std::size_t length = path.size() < capacity ? path.size() : capacity;
  path.copy(out, length);
  return length;
}
