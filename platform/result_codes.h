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

// The numbers that the error texts name: 0 to 6, 100 to 106 and 150 to 162.
constexpr bool namesDosError(int code) {
  return (code >= 0 && code <= 6) || (code >= 100 && code <= 106) || (code >= 150 && code <= 162);
}

// A host's failure with no DOS code of its own whose own number would read as one of
// those (on a POSIX host EIO is 5): shown as an unknown error, with a number that no
// host error has.
constexpr int UNKNOWN_HOST_ERROR = 255;
