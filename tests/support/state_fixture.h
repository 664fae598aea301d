// A clean run state for each unit test, with an instruction table from INSTR.SET lines.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>

#include "base/assembler_state.h"
#include "instrset/instruction_set.h"
#include "tests/support/screen_capture.h"

inline void loadInstructionLines(std::initializer_list<std::string_view> lines) {
  state.instructionCount = 0;
  for (std::string_view line : lines) addInstructionEntry(line);
  indexInstructionTable();
}

class StateTest : public testing::Test {
 protected:
  void SetUp() override {
    state = AssemblerState{};
    capturedScreen.clear();
    queuedKeys.clear();
  }
};
