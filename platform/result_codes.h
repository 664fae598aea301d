// The result codes of file and screen operations, in the DOS numbering that the
// error texts are written for. Any other failure keeps a number of its own.
#pragma once

constexpr int FILE_NOT_FOUND = 2;
constexpr int PATH_NOT_FOUND = 3;
constexpr int TOO_MANY_OPEN_FILES = 4;
constexpr int ACCESS_DENIED = 5;
constexpr int INVALID_HANDLE = 6;
constexpr int READ_ERROR = 100;
constexpr int WRITE_ERROR = 101;
constexpr int WRITE_PROTECTED = 150;
