// The one record of a run: counters, file names, switches, open flags, the three
// tables and the file handles. Every subsystem reads and writes it directly.
#pragma once

#include <cstdint>

#include "platform/files.h"
#include "run/fixed_text.h"

constexpr int MAX_INSTRUCTIONS = 250;
constexpr int MAX_SYMBOLS = 100;
constexpr int CODE_IMAGE_SIZE = 2096;
constexpr int MAX_FILE_NAME = 80;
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

struct Symbol {
  FieldText name;
  int16_t value;  // location >= 0, a constant negated, or UNRESOLVED
};

constexpr int16_t UNRESOLVED = -999;

struct AssemblerState {
  int32_t errorCount;       // never decremented; wide so it never wraps
  int32_t lineCounter;      // lines with a field; 0 again while the object file is written
  int16_t originAddress;    // where the object output begins (ORG), 0 to FF
  int16_t locationCounter;  // cells stored so far = location of the next byte
  int16_t instructionCount;
  int16_t symbolCount;
  int16_t outputAddress;    // address of the next object record

  FileName sourceFileName, errorFileName, workFileName, listingFileName;
  FileName labelFileName, hexDumpFileName, binaryFileName, objectFileName;

  bool workSwitch, errorSwitch, binarySwitch, labelSwitch, hexSwitch;
  bool errorFileOpen, listingFileOpen, includeActive;
  bool hexDumpFileOpen, labelFileOpen, binaryFileOpen;
  bool codeImageOverflowReported;  // "Program too large" is said once per run

  InstructionEntry instructionTable[MAX_INSTRUCTIONS + 1];  // 1 to instructionCount
  Symbol symbolTable[MAX_SYMBOLS + 1];                      // 1 to symbolCount
  CodeCell codeImage[CODE_IMAGE_SIZE + 1];                  // cell k holds location k - 1

  TextInputFile sourceFile, includeFile;
  TextOutputFile errorFile, listingFile, objectFile, hexDumpFile;
};

extern AssemblerState state;

// Start values of a run: console set up, closeOnExit installed, counters 0, names
// empty, flags false. The tables are left alone: the counters say what is valid.
void initialiseState();
