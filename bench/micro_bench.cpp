// Micro-benchmarks of the hot paths of one run: splitting a line, looking an
// instruction up in a full table, evaluating an operand, and the object record loop.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/assembler_state.h"
#include "instrset/field_splitter.h"
#include "instrset/instruction_set.h"
#include "output/object_file.h"
#include "platform/files.h"
#include "statements/expressions.h"
#include "statements/symbol_table.h"

namespace {

// The lines of the project's INSTR.SET, then padding entries of mnemonics of their
// own until the table holds all 250 entries.
std::vector<std::string> fullInstructionSetLines() {
  std::vector<std::string> lines;
  std::ifstream in(TAVIR_INSTRUCTION_SET);
  std::string line;
  int entries = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    FieldList fields{};
    if (splitFields(line, fields)) ++entries;
    lines.push_back(line);
  }
  for (int i = entries; i < MAX_INSTRUCTIONS; ++i) {
    lines.push_back("PAD" + std::to_string(i) + " A,R" + std::to_string(i % 8) + " 00 1");
  }
  return lines;
}

void loadFullTable() {
  state = AssemblerState{};
  state.instructionCount = 0;
  for (const std::string& line : fullInstructionSetLines()) addInstructionEntry(line);
  indexInstructionTable();
}

struct Lookup {
  FieldText mnemonic, operand;
};

// Every entry's own lookup (an exact pattern, "$" with a label, or the mnemonic
// alone), then misses: an unknown word (a label) and a known mnemonic with a wrong
// operand.
std::vector<Lookup> lookupsOverTable() {
  std::vector<Lookup> lookups;
  for (int i = 1; i <= state.instructionCount; ++i) {
    const FieldList& f = state.instructionTable[i].fields;
    std::string pattern(textView(f.field[2]));
    if (pattern == "$") pattern = "LOOP";
    lookups.push_back({f.field[1], makeText<FIELD_LENGTH>(pattern)});
  }
  lookups.push_back({makeText<FIELD_LENGTH>("START"), {}});
  lookups.push_back({makeText<FIELD_LENGTH>("MOV"), makeText<FIELD_LENGTH>("A,R9")});
  return lookups;
}

// ---- splitFields ----

void BM_splitFields(benchmark::State& st, const char* text) {
  FieldList fields{};
  std::string_view line(text);
  for (auto _ : st) {
    benchmark::DoNotOptimize(splitFields(line, fields));
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(line.size()));
}
BENCHMARK_CAPTURE(BM_splitFields, label_instruction, "LOOP    MOV     A,#3F");
BENCHMARK_CAPTURE(BM_splitFields, instruction, "        DJNZ    R6,#TDONE");
BENCHMARK_CAPTURE(BM_splitFields, five_fields_long,
                  "\tVERYLONGLABELNAMEOFTHIRTYCHARSX  MOV  A,#C01+C02-05  EXTRA  MORE  SIXTH");
BENCHMARK_CAPTURE(BM_splitFields, instruction_set_line, "ADDC A,@R1 71 1");

// ---- the lookup: findMnemonic, then matchOperand ----

void BM_lookup(benchmark::State& st) {
  loadFullTable();
  std::vector<Lookup> lookups = lookupsOverTable();
  std::size_t next = 0;
  for (auto _ : st) {
    const Lookup& l = lookups[next];
    benchmark::DoNotOptimize(matchOperand(findMnemonic(l.mnemonic), l.operand));
    if (++next == lookups.size()) next = 0;
  }
  st.SetItemsProcessed(static_cast<int64_t>(st.iterations()));
  st.counters["entries"] = state.instructionCount;
}
BENCHMARK(BM_lookup);

// The question "is this word a mnemonic?", asked once per statement.
void BM_findMnemonic(benchmark::State& st) {
  loadFullTable();
  std::vector<Lookup> lookups = lookupsOverTable();
  std::size_t next = 0;
  for (auto _ : st) {
    benchmark::DoNotOptimize(findMnemonic(lookups[next].mnemonic).first);
    if (++next == lookups.size()) next = 0;
  }
  st.SetItemsProcessed(static_cast<int64_t>(st.iterations()));
}
BENCHMARK(BM_findMnemonic);

// The index is built once per run, after loading.
void BM_indexInstructionTable(benchmark::State& st) {
  loadFullTable();
  for (auto _ : st) {
    indexInstructionTable();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_indexInstructionTable);

// ---- evaluateExpression ----

void fillSymbols() {
  state = AssemblerState{};
  for (int i = 0; i < 20; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "C%02d", i);
    addConstant(name, i * 7 % 256);
  }
  for (int i = 0; i < 79; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "L%02d", i);
    state.locationCounter = static_cast<int16_t>(i * 26);
    defineSymbol(name, SymbolMode::DEFINE);
  }
  state.locationCounter = 0;
}

void BM_evaluateExpression(benchmark::State& st, const char* expression) {
  fillSymbols();
  std::string_view text(expression);
  for (auto _ : st) benchmark::DoNotOptimize(evaluateExpression(text));
}
BENCHMARK_CAPTURE(BM_evaluateExpression, two_digits, "3F");
BENCHMARK_CAPTURE(BM_evaluateExpression, last_label, "L78");
BENCHMARK_CAPTURE(BM_evaluateExpression, constant, "C19");
BENCHMARK_CAPTURE(BM_evaluateExpression, sum, "C01+05-C02+10");
BENCHMARK_CAPTURE(BM_evaluateExpression, leading_sign, "-C19+2");

// ---- the object record loop ----

// A full code image: two-byte instructions whose second cell is a label reference
// or a number, JMP and CALL among them, and one-byte instructions.
void fillCodeImage() {
  fillSymbols();
  for (int k = 1; k <= CODE_IMAGE_SIZE; ++k) {
    int location = k - 1;
    CodeCell& cell = state.codeImage[k];
    switch (location % 8) {
      case 0: setText(cell, "04"); break;
      case 2: setText(cell, "96"); break;
      case 1:
      case 3: {
        // A label on the same page as the cell, so that no page error is reported.
        int symbol = 20 + 1 + (location / 26 < 79 ? location / 26 : 78);
        if (state.symbolTable[symbol].value / 256 != location / 256) {
          setText(cell, "3F");
        } else {
          cell.bytes[0] = '^';
          cell.bytes[1] = static_cast<char>(32 + symbol);
          cell.length = 2;
        }
        break;
      }
      default: setText(cell, "A7"); break;
    }
  }
  state.locationCounter = CODE_IMAGE_SIZE;
}

std::string tempName(const char* extension) {
  return "/tmp/tavir_bench_" + std::to_string(getpid()) + extension;
}

void BM_writeObjectFile(benchmark::State& st, bool allOutputs) {
  fillCodeImage();
  std::string objectName = tempName(".OBJ");
  std::string hexName = tempName(".HEX");
  setText(state.binaryFileName, tempName(".BIN"));
  state.binarySwitch = allOutputs;
  for (auto _ : st) {
    createTextOutput(state.objectFile, objectName);
    if (allOutputs) {
      createTextOutput(state.hexDumpFile, hexName);
      state.hexDumpFileOpen = true;
    }
    writeObjectFile();
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * CODE_IMAGE_SIZE);
  std::remove(objectName.c_str());
  std::remove(hexName.c_str());
  std::remove(std::string(textView(state.binaryFileName)).c_str());
}
BENCHMARK_CAPTURE(BM_writeObjectFile, object_only, false);
BENCHMARK_CAPTURE(BM_writeObjectFile, object_hex_binary, true);

}  // namespace

BENCHMARK_MAIN();
