// The file layer against real files in a temporary folder, which is also the
// current folder so that relative DOS-style names can be used. Shared by the tests
// that every host passes and those of one host.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "tests/support/temporary_folder.h"

namespace fs = std::filesystem;

class PlatformFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = makeTemporaryFolder("tavir-files-");
    ASSERT_FALSE(folder.empty());
    previous = fs::current_path();
    fs::current_path(folder);
  }

  void TearDown() override {
    fs::current_path(previous);
    std::error_code ignored;
    fs::permissions(folder / "locked", fs::perms::owner_all, ignored);
    fs::remove_all(folder, ignored);
  }

  static void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary);
    out << bytes;
  }

  static std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static std::vector<std::string> entries() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("."))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Every line of the file as the assembler reads it.
  static std::vector<std::string> readLines(const std::string& name, std::size_t capacity = 255) {
    std::vector<std::string> lines;
    TextInputFile file{};
    EXPECT_EQ(openTextInput(file, name), 0);
    std::vector<char> line(capacity + 1);
    bool atEnd = false;
    while (lines.size() <= 10) {
      std::size_t length = 99;
      EXPECT_EQ(readTextLine(file, line.data(), capacity, length, atEnd), 0);
      if (atEnd) break;
      lines.emplace_back(line.data(), length);
    }
    // Once at the end, a read reads nothing.
    std::size_t length = 99;
    EXPECT_EQ(readTextLine(file, line.data(), capacity, length, atEnd), 0);
    EXPECT_TRUE(atEnd);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(closeTextInput(file), 0);
    return lines;
  }

  static int createAndClose(const std::string& name) {
    TextOutputFile file{};
    int code = createTextOutput(file, name);
    if (code == 0) code = closeTextOutput(file);
    return code;
  }

  fs::path folder;
  fs::path previous;
};

using Lines = std::vector<std::string>;
