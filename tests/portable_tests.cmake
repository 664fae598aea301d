# The test sources that every host builds, relative to tests/: the native build
# (tests/CMakeLists.txt) and the Windows build (tests/windows/CMakeLists.txt) both
# take them from here and add only what needs their own host.

# The layers above the platform, with the screen captured instead of written.
set(TAVIR_PORTABLE_UNIT_TESTS
  unit/base/checked_files_test.cpp
  unit/base/diagnostics_test.cpp
  unit/base/fixed_text_test.cpp
  unit/cmdline/command_line_test.cpp
  unit/instrset/field_splitter_test.cpp
  unit/instrset/instruction_set_test.cpp
  unit/statements/symbol_table_test.cpp
  unit/statements/expressions_test.cpp
  unit/statements/encoding_test.cpp
  unit/statements/line_assembly_test.cpp
  unit/statements/data_statement_test.cpp
  unit/statements/strict_checks_test.cpp
  unit/statements/extended_expressions_test.cpp
  unit/statements/extended_statement_test.cpp
  unit/output/outputs_test.cpp
  unit/dis/disassembler_test.cpp
  support/screen_capture.cpp)

# The platform layer on its own: real files in temporary folders.
set(TAVIR_PORTABLE_PLATFORM_TESTS
  unit/platform/byte_scan_test.cpp
  unit/platform/ending_signals_test.cpp
  unit/platform/files_test.cpp
  unit/platform/line_breaks_test.cpp)

# What the tests share: temporary folders.
set(TAVIR_PORTABLE_TEST_SUPPORT support/temporary_folder.cpp)

# Where the tests that read the suite's own inputs find them.
set(TAVIR_TEST_INPUT_DEFINITIONS
  TAVIR_GOLDEN_CASES="${PROJECT_SOURCE_DIR}/tests/golden/cases"
  TAVIR_EXAMPLES="${PROJECT_SOURCE_DIR}/examples")
