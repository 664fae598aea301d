// Files as the assembler sees them: DOS-style names, text lines ending in CR LF, and
// result codes in the DOS numbering of result_codes.h (0 for success). These
// procedures never print and never end the process: the caller decides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/result_codes.h"
#include "platform/usual_line.h"

// Handles are plain slot numbers, so that the assembler state stays a plain record;
// slot 0 means "no file". The file layer keeps everything else: buffers, positions,
// the window the usual line is read from.
struct TextInputFile {
  int32_t slot;
};
struct TextOutputFile {
  int32_t slot;
};
struct BinaryOutputFile {
  int32_t slot;
};

// Opens a text file for reading. A folder fails here with 5, not at the first read.
int openTextInput(TextInputFile& file, std::string_view name);

// The same, but a file that an open output of the run writes is refused with 5: an
// include file is never one of the run's outputs.
int openTextInputUnlessWritten(TextInputFile& file, std::string_view name);

// Reads the next line unless the file is at its end (its physical end or a Ctrl-Z,
// code 26), which sets `atEnd` and reads nothing. A line ends at CR LF, CR or LF;
// its first `capacity` characters are kept and the rest is skipped. NUL and bytes
// above 127 are ordinary characters. This is the definition; the call below takes
// the usual line first.
int readTextLinePlainly(TextInputFile& file, char* line, std::size_t capacity, std::size_t& length,
                        bool& atEnd);
// The same, the usual line taken where it is called: it runs for every line read.
inline int readTextLine(TextInputFile& file, char* line, std::size_t capacity, std::size_t& length,
                        bool& atEnd) {
  if (takeUsualLine(file.slot, line, capacity, length)) {
    atEnd = false;
    return 0;
  }
  return readTextLinePlainly(file, line, capacity, length, atEnd);
}

// Reads the file from its start again.
int rewindTextInput(TextInputFile& file);
// Calls `take` with each line of the input whose first `capacity` characters hold
// `word` (letters only, in any case), as readTextLinePlainly would give the
// line; the reading then starts from the file's start again, and an input that fits
// its buffer is not read twice. The rule is that: the call has the library's byte
// search find the word's rarest letter, in each case, and cuts out only a line that
// holds the word (a test holds it to the rule).
int findLinesHolding(TextInputFile& file, std::string_view word, std::size_t capacity,
                     void (*take)(std::string_view line, void* context), void* context);
// Closing a handle that is not open does nothing and gives 0.
int closeTextInput(TextInputFile& file);

// Creates (or replaces) a text file for writing.
int createTextOutput(TextOutputFile& file, std::string_view name);
// The same for a file that must be a plain file or nothing yet: a device, FIFO, folder
// or symbolic link of the name is refused (ACCESS_DENIED) and left as it is.
int createPlainTextOutput(TextOutputFile& file, std::string_view name);
int writeText(TextOutputFile& file, std::string_view text);
int writeLineEnd(TextOutputFile& file);  // CR LF
// The text and its CR LF in one call; it fails as writeText followed by writeLineEnd
// would.
int writeTextLine(TextOutputFile& file, std::string_view text);
// `blanks` blanks, the text and CR LF: written and failing as writeTextLine of the
// whole line would be.
int writeTextLineAfterBlanks(TextOutputFile& file, std::size_t blanks, std::string_view text);
// Lines, each ended by CR LF and holding no CR or LF of its own, written and failing
// as writeTextLine would write them one by one.
int writeTextLines(TextOutputFile& file, std::string_view lines);
int closeTextOutput(TextOutputFile& file);  // flushes; 0 when not open
// Hands what is buffered to the file now: a failure shows here, not at a later write.
int flushTextOutput(TextOutputFile& file);

// Copies lines from `input` to `output` as readTextLine and writeTextLine
// would, while they lie whole in the input's buffer, end in CR LF, keep to `capacity`
// characters and hold no `stopByte`; it stops before any other line, which the caller
// then takes one by one. `lines` gives how many it copied.
int copyTextLines(TextInputFile& input, TextOutputFile& output, std::size_t capacity, char stopByte,
                  std::size_t& lines);

int createBinaryOutput(BinaryOutputFile& file, std::string_view name);
// Writes the block unbuffered; `written` tells how many bytes reached the file.
int writeBinaryBlock(BinaryOutputFile& file, const uint8_t* bytes, std::size_t count,
                     std::size_t& written);
int closeBinaryOutput(BinaryOutputFile& file);

// Removes a file by name, but only a plain file: a device, a FIFO or a symbolic link
// is an entry the run wrote through and never replaced, so it is left as it is and
// gives 0; a folder gives 5, as its delete does on DOS; so does a protected input.
int removeFile(std::string_view name);
// Renames a plain file (anything else gives 5); never replaces another file, as on DOS.
int renameFile(std::string_view from, std::string_view to);

// ---- The run's outputs ------------------------------------------------------------
// Every output created is recorded under the name it was created with, with the
// identity of its file, for the rest of the process; a later create under the same
// name takes the record over.

// True when the output created under `name` is one file with another output of the
// run, open or closed, however each was named: two outputs of one file (-e x.lst
// -l X.LST) each write through at their own position, and neither may remove the
// other's file.
bool sharesFile(std::string_view name);
// True when the outputs created under `a` and `b` are one file.
bool outputsShareFile(std::string_view a, std::string_view b);
// No later create may reach the open output's file, by any name: it holds the run's
// own work (the temporary listing). Reading it stays allowed.
void reserveOutput(const TextOutputFile& file);
// An output still being written, which the run removes if it ends first; and one
// that is whole.
void markUnfinished(std::string_view name);
void markFinished(std::string_view name);
// The output created under `name` is a report (the error listing): it keeps what it
// holds, and an unfinished output that is its file is not removed.
void markReport(std::string_view name);
// Removes the output created under `name` if it is still unfinished, through the host
// path it was created under and as removeFile would, and marks it finished.
void removeIfUnfinished(std::string_view name);
// The same for every unfinished output. It makes only the host's own calls on the
// records' fixed texts, so that a signal handler may call it.
void removeUnfinishedFiles();

// True when both names lead to one existing file, however each is spelt. (For names
// that are not yet outputs of the run: sharesFile answers for those.)
bool namesReachOneFile(std::string_view a, std::string_view b);
// True when the name reaches a plain file that holds at least one byte: one that an
// output of that name would empty.
bool reachesFileWithBytes(std::string_view name);

// A directory search over entries of every attribute, folders included; "*" and "?"
// in the last component are a case-insensitive wildcard.
bool directoryEntryExists(std::string_view pattern);

// Protection of the run's inputs: no create, delete or rename may touch a protected
// file, a file open for reading, or any file of a protected name.
void protectInputFile(std::string_view name);
// The same for the file that the input is open on, whatever its name now leads to.
void protectOpenInput(const TextInputFile& file);
// Every file whose last name component is `name`, in any letter case and any folder,
// whether it exists yet or not.
void protectInputName(std::string_view name);

// The name under which the host knows the file `name`, for messages that an editor
// reads: on a host with case-sensitive names each component is spelt as it stands
// on disk. At most `capacity` bytes go to `out`; gives how many.
std::size_t hostFileName(std::string_view name, char* out, std::size_t capacity);
