# Cross-compiling for Windows (x86-64) with Debian's mingw-w64, the tests run
# through wine:
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The -posix compiler variant: the win32 one has no std::mutex, which GoogleTest needs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TAVIR_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAVIR_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAVIR_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TAVIR_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TAVIR_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# A GoogleTest built for Windows may lie anywhere (CMAKE_PREFIX_PATH).
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# add_test and gtest_discover_tests run the .exe files through wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
