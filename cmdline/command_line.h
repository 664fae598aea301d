// The command line: switches with optional output names, every derived file name,
// and the two files the first phase writes into.
#pragma once

#include "run/fixed_text.h"

constexpr std::string_view SWITCH_CHARACTERS = "-/";

void parseCommandLine();
// The name after switch parameter `index`, advancing `index` past it; empty when the
// next parameter is a switch or there is none.
FileName takeOptionalName(int& index);
void printUsage();
// The characters of the source name before its first ".".
FileName baseName();
// The base name followed by `extension` (".OBJ"), cut to 80 characters.
FileName baseNameWith(std::string_view extension);
