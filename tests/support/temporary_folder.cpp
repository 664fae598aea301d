/*
 * Makes a folder with a random number after the prefix, trying up to 100 names.
 */
#include "tests/support/temporary_folder.h"

#include <filesystem>
#include <random>
#include <system_error>

std::string makeTemporaryFolder(const std::string& prefix) {
  namespace fs = std::filesystem;
  std::error_code failed;
  fs::path base = fs::temp_directory_path(failed);
  if (failed) return {};
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path folder = base / (prefix + std::to_string(random()));
    // create_directory returns false for a folder that already exists, so one in use is not handed
    // out.
    if (fs::create_directory(folder, failed)) return folder.string();
  }
  return {};
}
