// A fresh folder under the system's temporary folder, on every host.
#pragma once

#include <string>

// The folder's path; empty when none could be made.
std::string makeTemporaryFolder(const std::string& prefix);
