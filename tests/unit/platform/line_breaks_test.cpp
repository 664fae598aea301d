// The line-end scan sixteen bytes at a time against its plain definition, and the
// usual-line read against the general one, on random buffers and on every input of
// the golden cases and the examples.
#include "platform/line_breaks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/unit/platform/files_fixture.h"

namespace {

// Bytes that end a line, bytes one bit away from them, and ordinary ones.
constexpr unsigned char NEAR_BREAKS[] = {'\r', '\n', 26,  '^', 0,   9,    11,   12,   14,
                                         27,   30,   '*', 'a', ' ', 0x8A, 0x8D, 0x9A, 0xFF};

TEST(LineBreaks, BlocksFindWhatThePlainScanFinds) {
  std::mt19937 random(18);
  std::uniform_int_distribution<int> pick(0, sizeof NEAR_BREAKS - 1);
  std::uniform_int_distribution<int> ordinary(0, 7);
  for (int round = 0; round < 3000; ++round) {
    // Mostly ordinary bytes, so that breaks fall anywhere in or past a block.
    std::vector<unsigned char> bytes(1 + round % 90);
    for (unsigned char& b : bytes) b = ordinary(random) != 0 ? 'x' : NEAR_BREAKS[pick(random)];
    const unsigned char* begin = bytes.data();
    const unsigned char* end = begin + bytes.size();
    for (unsigned char other :
         {static_cast<unsigned char>('\r'), static_cast<unsigned char>('^')}) {
      for (const unsigned char* p = begin; p <= end; p += 1 + round % 3) {
        SCOPED_TRACE(testing::Message() << "round " << round << ", offset " << (p - begin));
        const unsigned char* plain = findLineBreakPlainly(p, end, other);
        ASSERT_EQ(findLineBreak(p, end, other), plain);
        std::size_t blocks = static_cast<std::size_t>(end - p) / 16;
        char copy[96];
        std::size_t at = findLineBreakInBlocks(p, blocks, other, copy);
        std::size_t found = static_cast<std::size_t>(plain - p);
        ASSERT_EQ(at, found < blocks * 16 ? found : blocks * 16);
        ASSERT_EQ(std::string(copy, at), std::string(reinterpret_cast<const char*>(p), at));
      }
    }
  }
}

// Found before any test moves to a folder of its own (on Windows, to another drive).
const std::vector<std::filesystem::path> SUITE_INPUTS = [] {
  std::vector<std::filesystem::path> inputs;
  for (const char* root : {TAVIR_GOLDEN_CASES, TAVIR_EXAMPLES})
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::filesystem::absolute(root)))
      if (entry.is_regular_file() && entry.path().parent_path().filename() != "expected" &&
          entry.path().filename() != "args")
        inputs.push_back(entry.path());
  return inputs;
}();

std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every line of the file, read with the usual line taken first or with the general
// read alone.
Lines readAll(const std::string& name, bool usualLineFirst) {
  Lines lines;
  TextInputFile file{};
  EXPECT_EQ(openTextInput(file, name), 0);
  char line[255];
  for (;;) {
    std::size_t length = 0;
    bool atEnd = false;
    int code = usualLineFirst ? readTextLine(file, line, sizeof line, length, atEnd)
                              : readTextLinePlainly(file, line, sizeof line, length, atEnd);
    EXPECT_EQ(code, 0);
    if (atEnd || code != 0) break;
    lines.emplace_back(line, length);
  }
  EXPECT_EQ(closeTextInput(file), 0);
  return lines;
}

using SuiteInputs = PlatformFiles;

// Each input once as it is and once with one byte of padding before it, so that its
// lines fall differently against the sixteen-byte blocks; and once with the scan's
// answers compared line by line.
TEST_F(SuiteInputs, UsualLinesReadAsTheGeneralReadReadsThem) {
  ASSERT_GT(SUITE_INPUTS.size(), 50u);
  for (const std::filesystem::path& input : SUITE_INPUTS) {
    SCOPED_TRACE(input.string());
    std::string bytes = fileBytes(input);
    for (const std::string& shifted : {bytes, "\n" + bytes}) {
      writeFile("in.txt", shifted);
      EXPECT_EQ(readAll("in.txt", true), readAll("in.txt", false));
    }
    const unsigned char* begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* end = begin + bytes.size();
    for (const unsigned char* p = begin; p < end; p = findLineBreakPlainly(p, end, '\r') + 1)
      ASSERT_EQ(findLineBreak(p, end, '^'), findLineBreakPlainly(p, end, '^'));
  }
}

}  // namespace
