// No output may destroy an input: a protected file, a file open for reading, any file
// of a protected name (protectInputFile and protectInputName in platform/files.h), or
// the run's own work in a reserved output (reserveOutput).
#pragma once

#include <string>
#include <string_view>

// `name` is the name as given, `path` the host's path for it.
bool isRefused(std::string_view name, const std::string& path);
