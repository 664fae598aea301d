// The one record of a run: the counters, file names, switches and open flags, the
// three tables with their lookup indexes, the file handles, and a named sub-record for
// each other concern (data cells, the listing's lines, source places, symbol
// histories, the console's and the exit roads' bookkeeping, the environment reader's
// cursor, the extended language's names and the placement of its code), each with a
// reset of its own that initialiseState calls. Every subsystem reads and writes it
// directly; the platform's open files and console mode are its only other state.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/extended_state.h"
#include "base/fixed_text.h"
#include "base/source_place.h"
#include "platform/files.h"
#include "platform/process.h"

constexpr int MAX_INSTRUCTIONS = 250;
constexpr int MAX_SYMBOLS = 100;
constexpr int CODE_IMAGE_SIZE = 2096;  // the code image of TAVIR's own language
// Under --extended ORG moves the location: locations 000 to FFF, two banks of 2 KB.
constexpr int EXTENDED_IMAGE_SIZE = 4096;
constexpr int BANK_SIZE = 2048;
// A DOS name held 80 characters; a host path may be as long as the host takes one
// (4096 bytes with its end on Linux). A name that would be cut is refused, so that no
// name is ever taken for another.
constexpr int MAX_FILE_NAME = 4095;
static_assert(sizeof(FileName::bytes) == MAX_FILE_NAME);
constexpr int MAX_LINE = 255;
constexpr int FIELD_COUNT = 5;
constexpr int FIELD_LENGTH = 30;

// Fields 1 to 5 of a line; an empty text means the line has no such field.
struct FieldList {
  FieldText field[FIELD_COUNT + 1];  // index 0 unused
};

// An entry of INSTR.SET: the same five texts as a line's fields.
struct InstructionEntry {
  FieldList fields;  // 1 mnemonic, 2 pattern, 3 opcode, 4 length, 5 extra (never read)
};

// An entry of the symbol table.
struct Symbol {
  FieldText name;
  int16_t value;  // location >= 0, a constant negated, or UNRESOLVED
  bool constant;  // a CONST entry not since defined as a label, whatever its value
};

constexpr int16_t UNRESOLVED = -999;  // the value of a label not yet defined

// The lookup index over the instruction table: two open-addressing hash tables, one
// record for each mnemonic and one for each mnemonic and pattern, each keeping the
// first entry in file order for its key. A record holds the first eight bytes of its
// text, so that most lookups never read the table itself.
constexpr unsigned MNEMONIC_SLOTS = 512;  // powers of two, over twice the entries
constexpr unsigned PATTERN_SLOTS = 512;
struct MnemonicRecord {
  uint64_t head;  // the mnemonic's first eight bytes, zeros past its end
  uint16_t length;
  int16_t first;     // its first entry; 0 for a free slot
  int16_t firstAny;  // its first entry with the pattern "$", or 0
  // What its statements are, as the set declares it (instrset's DeclaredKind): 0 for
  // instructions, else the kind of its first entry that declares one ("DB DATA").
  uint8_t kind;
};
struct PatternRecord {
  uint64_t head;  // the pattern's first eight bytes, zeros past its end
  uint16_t length;
  uint16_t mnemonic;  // the slot of the mnemonic's record
  int16_t first;      // the first entry of the mnemonic and pattern; 0 for a free slot
};
struct InstructionIndex {
  MnemonicRecord byMnemonic[MNEMONIC_SLOTS];
  PatternRecord byMnemonicAndPattern[PATTERN_SLOTS];
};

// The symbol table's lookup index: an open-addressing hash table of entry numbers
// (0 for a free slot), each slot keeping the first entry of its name.
constexpr unsigned SYMBOL_SLOTS = 256;  // a power of two, over twice the entries
struct SymbolIndex {
  uint8_t slot[SYMBOL_SLOTS];
  bool duplicateNames;  // a constant was appended under a name already in the table
};

// The 2096-byte memory image that the object pass fills with -B.
struct BinaryImage {
  uint8_t bytes[EXTENDED_IMAGE_SIZE];  // byte L is the code byte of location L
};

// What a stored cell is to the second phase under --extended, where each rule belongs
// to the instruction and not to a byte's text.
enum CellRole : uint8_t {
  PLAIN_CELL = 0,
  JUMP_CELL = 1,  // the opcode of a JMP
  CALL_CELL = 2,  // the opcode of a CALL
  // With JUMP_CELL or CALL_CELL: the SEL MB that stands before it in its routine.
  SELECTED_MB0 = 4,
  SELECTED_MB1 = 8,
};

// Under --extended: which cells hold a stored byte (ORG leaves the rest unstored),
// the role of each, and the bank selection of the routine being assembled. Unused
// without --extended, where cells 1 to locationCounter are the stored ones.
struct CodePlacement {
  bool stored[EXTENDED_IMAGE_SIZE + 1];   // cell k (location k - 1) holds a byte
  uint8_t role[EXTENDED_IMAGE_SIZE + 1];  // CellRole bits of cell k
  int16_t highestStored;                  // the highest stored location, or -1
  uint8_t selectedBank;                   // SELECTED_MB0, SELECTED_MB1 or 0
  bool overlapReported;  // a statement over stored bytes was reported since the last store
  bool overlapPending;   // the statement just refused lay over stored bytes
};
void resetCodePlacement(CodePlacement& placement);

constexpr int MAX_PLACE_FILES = 32;  // a place in a later include file is not kept

// What the strict checks and the reports on standard error keep of a symbol.
struct SymbolHistory {
  SourcePlace firstSeen;       // where the name first reached the table
  int32_t firstSeenStatement;  // that statement's number
  SourcePlace definedAt;       // where it was first defined as a label or constant
  int32_t definedStatement;    // that statement's number; 0 while not defined
};

// The sub-records below each hold one concern's bookkeeping and have a reset of their
// own, which initialiseState (base/run_control.h) calls. A table that a counter or a
// flag makes valid (the places of cells, the histories of symbols) is written before
// it is read and is not cleared, as the three tables are not.

// Where statements stand, for the reports on standard error (--gnu-errors): the line
// being assembled, the statement that stored each cell (cell k as in codeImage), and
// the files of the places. Without --gnu-errors nothing is kept.
struct SourcePlaces {
  SourcePlace current;  // of the line being assembled
  int32_t sourceLinesRead, includeLinesRead;
  uint8_t includeFile;  // the place file of the include file being read
  uint8_t fileCount;
  int16_t reportCell;  // the cell that the second phase is writing (location + 1), or 0
  FileName fileNames[MAX_PLACE_FILES];  // as the host names them
  SourcePlace cell[EXTENDED_IMAGE_SIZE + 1];
};
void resetSourcePlaces(SourcePlaces& places);

// What the strict checks and the reports of labels never defined keep of each symbol:
// where it was first seen and first defined (entry i as in symbolTable), written as
// the symbol is appended.
struct SymbolHistories {
  SymbolHistory symbol[MAX_SYMBOLS + 1];
};
inline void resetSymbolHistories(SymbolHistories&) {}

// The cells that hold data bytes, which the second phase writes as they stand: no
// page bits folded in, no call or page test.
struct DataCells {
  bool cell[EXTENDED_IMAGE_SIZE + 1];  // cell k holds a data byte
  // The line of the first data item that named a label not yet defined, or 0; the
  // report of a label never defined names it.
  int32_t referenceLine[MAX_SYMBOLS + 1];
};
void resetDataCells(DataCells& data);

// A line of the temporary listing whose references stand in the cells it shows side
// by side (a data statement's lines; under --extended an instruction line whose
// operand waits), as the statement wrote it: its number among the listing's lines,
// and where those cells stand. The work file replaces the references among them and
// nothing else on the line, whose text as written may hold a "^".
struct CellsLine {
  uint64_t line;      // 1 for the listing's first line
  int16_t firstCell;  // the cell of its first byte (location + 1)
  uint8_t cells;      // how many it shows
  uint8_t column;     // where the first of them begins (0 for the line's first byte)
};
// Each such line shows a stored cell of its own: no location is stored twice.
constexpr int MAX_CELLS_LINES = EXTENDED_IMAGE_SIZE;
// What the first phase has written to the temporary listing.
struct ListingLines {
  uint64_t written;  // the lines so far
  int cellsLineCount;
  CellsLine cellsLine[MAX_CELLS_LINES];  // in the order written
};
inline void resetListingLines(ListingLines& listing) {
  listing.written = listing.cellsLineCount = 0;
}

// What the screen's reports need to know of what the screen shows.
struct ConsoleBookkeeping {
  bool fatalReportStarted;  // a failing screen must not report twice
  bool screenLineOpen;      // the screen line has text but no line end yet
};
inline void resetConsoleBookkeeping(ConsoleBookkeeping& console) { console = {}; }

// The environment reader's place: the next string.
struct EnvironmentCursor {
  std::size_t position;
};
inline void resetEnvironmentCursor(EnvironmentCursor& environment) { environment = {}; }

// What the roads out of the run (closeOnExit, abortAssembly, a fatal error) need.
struct ExitRoad {
  ExitHandler previousHandler;  // the handler installed before closeOnExit, as it is
  uint8_t unfinishedOutputs;    // the UnfinishedOutput bits of outputs not yet whole
};
inline void resetExitRoad(ExitRoad& exitRoad) { exitRoad.unfinishedOutputs = 0; }

struct AssemblerState {
  int32_t errorCount;       // never decremented; wide so it never wraps
  int32_t lineCounter;      // lines with a field; 0 again while the object file is written
  int16_t originAddress;    // where the object output begins (ORG), 0 to FF
  int16_t locationCounter;  // cells stored so far = location of the next byte
  int16_t instructionCount;
  int16_t symbolCount;
  int16_t outputAddress;  // address of the next object record

  FileName sourceFileName, errorFileName, workFileName, listingFileName;
  FileName labelFileName, hexDumpFileName, binaryFileName, objectFileName;
  FileName instructionSetFileName;  // --instruction-set: that set and no other

  bool workSwitch, errorSwitch, binarySwitch, labelSwitch, hexSwitch;
  bool errorFileOpen, listingFileOpen, includeActive;
  bool hexDumpFileOpen, labelFileOpen, binaryFileOpen;
  bool codeImageOverflowReported;  // "Program too large" is said once per run
  bool strictSwitch;               // --strict: the silent traps are errors
  bool gnuErrorsSwitch;            // --gnu-errors: every report also on standard error
  bool extendedSwitch;             // --extended: the source is in the extended language

  InstructionEntry instructionTable[MAX_INSTRUCTIONS + 1];  // 1 to instructionCount
  Symbol symbolTable[MAX_SYMBOLS + 1];                      // 1 to symbolCount
  CodeCell codeImage[EXTENDED_IMAGE_SIZE + 1];              // cell k holds location k - 1

  TextInputFile sourceFile, includeFile;
  // The set, opened where it is found and protected, then read by the load; the
  // open's code, reported by the load.
  TextInputFile instructionSetFile;
  int32_t instructionSetOpening;
  TextOutputFile errorFile, objectFile, hexDumpFile;
  // The temporary listing of the first phase, and the work file made from it; both
  // are "the listing" of `listingFileOpen`.
  TextOutputFile listingFile, workFile;
  TextOutputFile labelFile;        // open only inside the second phase
  TextInputFile temporaryListing;  // read back only while the work file is written

  InstructionIndex instructionIndex;  // rebuilt whenever the table is loaded
  SymbolIndex symbolIndex;            // emptied with the symbol table
  BinaryImage binaryImage;            // cleared and filled in the second phase

  DataCells data;
  ListingLines listing;
  SourcePlaces places;
  SymbolHistories symbolHistories;
  ConsoleBookkeeping console;
  EnvironmentCursor environment;
  ExitRoad exitRoad;
  ExtendedState extended;   // the extended language's names and waiting expressions
  CodePlacement placement;  // --extended only
};

extern AssemblerState state;  // the one record of the process
